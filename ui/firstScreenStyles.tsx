import { renderToString } from 'react-dom/server';
import { MemoryRouter } from 'react-router-dom';
import { createCache, extractStyle, StyleProvider } from '@ant-design/cssinjs';
import { AppLayout } from './AppLayout';
import { AppProviders } from './AppProviders';

// Run at build time (vite.config.ts): renders the first screen once and
// returns the Ant Design styles it generated, with the map from each style's
// cache path to its hash. In the page's stylesheet, that map lets Ant Design
// take those styles as already there instead of generating them on the first
// render; whatever is not in it (the other pages) is still generated on use.
export function firstScreenStyles(): string {
  const cache = createCache();
  renderToString(
    <StyleProvider cache={cache}>
      <AppProviders>
        <MemoryRouter initialEntries={['/']}>
          <AppLayout />
        </MemoryRouter>
      </AppProviders>
    </StyleProvider>,
  );
  return extractStyle(cache, { plain: true });
}
