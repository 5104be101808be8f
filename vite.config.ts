import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

import manifest from './host/config/manifest.json';

// `make dev` serves the front end where the manifest's devUrl says, which is
// the address the development build of the host loads.
const devUrl = new URL(manifest.build.devUrl);

// The dev server's pages carry the manifest's development policy. Vite puts
// inline scripts of its own into them (the hot-reload preamble), so they and
// the policy share a nonce, fresh each time the server starts.
const devNonce = btoa(String.fromCharCode(...crypto.getRandomValues(new Uint8Array(16))));
const devPolicy = manifest.security.devCsp?.replace(
  /script-src([^;]*)/,
  `script-src$1 'nonce-${devNonce}'`,
);

// One entry page, one stylesheet, the entry script with the first screen, and
// a chunk per other page: the host embeds these files, and the entry page must
// carry no inline script.
export default defineConfig(({ command }) => ({
  plugins: [react()],
  server: {
    host: devUrl.hostname,
    port: Number(devUrl.port),
    strictPort: true,
    headers: devPolicy ? { 'Content-Security-Policy': devPolicy } : {},
  },
  // Only while serving: the built pages carry no nonce of their own.
  html: command === 'serve' ? { cspNonce: devNonce } : {},
  build: {
    target: 'es2020',
    cssCodeSplit: false,
    chunkSizeWarningLimit: 1500,
    modulePreload: false,
    rollupOptions: {
      output: {
        // Pages by name; what the pages share, by content.
        chunkFileNames: (chunk) =>
          chunk.name.endsWith('Page') ? 'assets/[name]-[hash].js' : 'assets/chunk-[hash].js',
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
}));
