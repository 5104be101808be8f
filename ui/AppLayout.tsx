import { lazy, Suspense, useState } from 'react';
import { Link, Route, Routes, useLocation } from 'react-router-dom';
import Layout from 'antd/es/layout';
import Menu from 'antd/es/menu';
import type { MenuProps } from 'antd/es/menu';
import theme from 'antd/es/theme';
import {
  DashboardOutlined,
  GlobalOutlined,
  LeftOutlined,
  RightOutlined,
  RobotOutlined,
  SettingOutlined,
  ShopOutlined,
} from '@ant-design/icons';
import { DashboardPage } from './pages/DashboardPage';
import { RouteErrorBoundary } from './RouteErrorBoundary';

// The dashboard is the first screen and comes with the entry script; every
// other page is fetched from the asset table the first time it is opened, so
// the first screen parses and runs only what it shows.
const AccountsPage = lazy(() =>
  import('./pages/AccountsPage').then((m) => ({ default: m.AccountsPage })),
);
const TaskCenterPage = lazy(() =>
  import('./pages/TaskCenterPage').then((m) => ({ default: m.TaskCenterPage })),
);
const BrowserPage = lazy(() =>
  import('./pages/BrowserPage').then((m) => ({ default: m.BrowserPage })),
);
const SettingsPage = lazy(() =>
  import('./pages/SettingsPage').then((m) => ({ default: m.SettingsPage })),
);

const { Sider, Content } = Layout;

// Navigation happens only through the links; the menu keeps no selection of its own.
// Icons are hidden from screen readers: an item, collapsed too, is named by its label.
const menuItems: MenuProps['items'] = [
  { key: '/', icon: <DashboardOutlined aria-hidden />, label: <Link to="/">仪表盘</Link> },
  {
    key: '/accounts',
    icon: <ShopOutlined aria-hidden />,
    label: <Link to="/accounts">账号管理</Link>,
  },
  {
    key: '/tasks',
    icon: <RobotOutlined aria-hidden />,
    label: <Link to="/tasks">任务中心</Link>,
  },
  {
    key: '/browser',
    icon: <GlobalOutlined aria-hidden />,
    label: <Link to="/browser">浏览器</Link>,
  },
  {
    key: '/settings',
    icon: <SettingOutlined aria-hidden />,
    label: <Link to="/settings">设置</Link>,
  },
];

// An item reached with the arrow keys has the focus itself, not its link: Enter
// follows the link, as a click on the item would. Mouse clicks reach the link.
const followLinkOnEnter: MenuProps['onClick'] = ({ domEvent }) => {
  const target = domEvent.target as HTMLElement;
  if (domEvent.type === 'keydown' && target.tagName === 'LI') target.querySelector('a')?.click();
};

// The sider's own trigger bar is a plain div that no key reaches. A button fills
// it with the same arrow; its click bubbles to the bar, which flips the sider.
function SiderTrigger({ collapsed }: { collapsed: boolean }) {
  return (
    <button
      type="button"
      className="app-sider-trigger"
      aria-label={collapsed ? '展开菜单' : '收起菜单'}
    >
      {collapsed ? <RightOutlined aria-hidden /> : <LeftOutlined aria-hidden />}
    </button>
  );
}

export function AppLayout() {
  const [collapsed, setCollapsed] = useState(false);
  const location = useLocation();
  const { token } = theme.useToken();

  return (
    <Layout className="app-layout">
      <Sider
        className="app-sider"
        collapsible
        collapsed={collapsed}
        onCollapse={(value) => setCollapsed(value)}
        trigger={<SiderTrigger collapsed={collapsed} />}
      >
        <div className="app-logo">{collapsed ? 'P' : 'Quorva Platform'}</div>
        <Menu
          theme="light"
          mode="inline"
          items={menuItems}
          selectedKeys={[location.pathname]}
          onClick={followLinkOnEnter}
        />
      </Sider>
      <Layout>
        <Content className="app-content" style={{ background: token.colorBgLayout }}>
          <RouteErrorBoundary key={location.pathname}>
            <Suspense fallback={null}>
              <Routes>
                <Route path="/" element={<DashboardPage />} />
                <Route path="/accounts" element={<AccountsPage />} />
                <Route path="/tasks" element={<TaskCenterPage />} />
                <Route path="/browser" element={<BrowserPage />} />
                <Route path="/settings" element={<SettingsPage />} />
              </Routes>
            </Suspense>
          </RouteErrorBoundary>
        </Content>
      </Layout>
    </Layout>
  );
}
