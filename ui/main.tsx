// First, so that its marks see the whole start-up (bench builds only).
import './benchMarks';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router-dom';
import { AppLayout } from './AppLayout';
import { AppProviders } from './AppProviders';
// Ant Design's styles of the first screen, extracted at build time. They come
// before the application's own rules, some of which override them, as they
// did when Ant Design inserted them at the head of the document.
import 'virtual:antd-first-screen.css';
import './styles.css';

const container = document.getElementById('root');
if (!container) {
  throw new Error('Quorva Desktop: the document has no #root element');
}

createRoot(container).render(
  <StrictMode>
    <AppProviders>
      <BrowserRouter>
        <AppLayout />
      </BrowserRouter>
    </AppProviders>
  </StrictMode>,
);
