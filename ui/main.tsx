// First, so that its marks see the whole start-up (bench builds only).
import './benchMarks';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router-dom';
import App from 'antd/es/app';
import ConfigProvider from 'antd/es/config-provider';
import zhCN from 'antd/es/locale/zh_CN';
import { AppLayout } from './AppLayout';
import { appTheme } from './theme';
import './styles.css';

const container = document.getElementById('root');
if (!container) {
  throw new Error('Quorva Desktop: the document has no #root element');
}

createRoot(container).render(
  <StrictMode>
    <ConfigProvider locale={zhCN} theme={appTheme}>
      <App>
        <BrowserRouter>
          <AppLayout />
        </BrowserRouter>
      </App>
    </ConfigProvider>
  </StrictMode>,
);
