import type { ReactNode } from 'react';
import App from 'antd/es/app';
import ConfigProvider from 'antd/es/config-provider';
import zhCN from 'antd/es/locale/zh_CN';
import { appTheme } from './theme';

// Ant Design's configuration around the application: the page's bootstrap and
// the build's style extraction render the same tree, so their styles agree.
export function AppProviders({ children }: { children: ReactNode }) {
  return (
    <ConfigProvider locale={zhCN} theme={appTheme}>
      <App>{children}</App>
    </ConfigProvider>
  );
}
