import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// One entry page, one stylesheet and one script bundle: the host embeds exactly
// these files, and the entry page must carry no inline script.
export default defineConfig({
  plugins: [react()],
  build: {
    target: 'es2020',
    cssCodeSplit: false,
    // The whole UI is one bundle by design.
    chunkSizeWarningLimit: 1500,
    modulePreload: false,
    rollupOptions: {
      output: {
        manualChunks: undefined,
        inlineDynamicImports: true,
        // A single stylesheet would otherwise be called "style"; keep it beside
        // the bundle under the entry's name.
        assetFileNames: (asset) =>
          asset.names.some((name) => name.endsWith('.css'))
            ? 'assets/index-[hash][extname]'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./ui/test/setup.ts'],
    include: ['ui/**/*.test.{ts,tsx}'],
    css: false,
    testTimeout: 30000,
  },
});
