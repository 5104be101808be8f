import { build, type Plugin, type Rollup } from 'vite';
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

// The module 'virtual:antd-first-screen.css': in a build, the Ant Design
// styles of the first screen and their cache path map, from rendering it once
// in Node (ui/firstScreenStyles.tsx, bundled whole for Node so that it uses
// one copy of each library, in production mode as the page does). The dev
// server leaves it empty: there Ant Design generates every style in the page.
function antdFirstScreenStyles(): Plugin {
  const id = 'virtual:antd-first-screen.css';
  const resolved = `\0${id}`;
  let building = false;
  return {
    name: 'antd-first-screen-styles',
    configResolved(config) {
      building = config.command === 'build' && !config.build.ssr;
    },
    resolveId(source) {
      return source === id ? resolved : undefined;
    },
    async load(loading) {
      if (loading !== resolved) return undefined;
      if (!building) return '';
      const output = (await build({
        configFile: false,
        // Bundling Ant Design for Node warns of every "use client" it drops.
        logLevel: 'error',
        define: { 'process.env.NODE_ENV': JSON.stringify('production') },
        ssr: { noExternal: true, target: 'node' },
        build: {
          ssr: 'ui/firstScreenStyles.tsx',
          write: false,
          minify: false,
          rollupOptions: { output: { inlineDynamicImports: true } },
        },
      })) as Rollup.RollupOutput;
      // One module that imports nothing but Node's own: it runs from memory.
      const code = output.output.find((chunk) => chunk.type === 'chunk' && chunk.isEntry);
      if (!code || code.type !== 'chunk') throw new Error('the style extraction built no module');
      const { firstScreenStyles } = await import(
        /* @vite-ignore */ `data:text/javascript,${encodeURIComponent(code.code)}`
      );
      return firstScreenStyles() as string;
    },
  };
}

// One entry page, one stylesheet, the entry script with the first screen, and
// a chunk per other page: the host embeds these files, and the entry page must
// carry no inline script.
export default defineConfig(({ command }) => ({
  plugins: [react(), antdFirstScreenStyles()],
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
