import { Suspense, useEffect, useState } from 'react';
import { Link, Route, Routes, useLocation } from 'react-router-dom';
import Layout from 'antd/es/layout';
import Menu from 'antd/es/menu';
import type { MenuProps } from 'antd/es/menu';
import theme from 'antd/es/theme';
import { LeftOutlined, RightOutlined } from '@ant-design/icons';
import { RouteErrorBoundary } from './RouteErrorBoundary';
import { PageArrivals, usePageArrivals } from './pageArrival';
import { appRoutes, routeOf } from './routes';
import { installTabCycle } from './tabCycle';

const { Sider, Content } = Layout;

// Navigation happens only through the links; the menu keeps no selection of its own.
// Icons are hidden from screen readers: an item, collapsed too, is named by its label.
const menuItems: MenuProps['items'] = appRoutes.map(({ path, label, Icon }) => ({
  key: path,
  icon: <Icon aria-hidden />,
  label: <Link to={path}>{label}</Link>,
}));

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
  const arrive = usePageArrivals(routeOf(location.pathname)?.path ?? null);
  // Tab goes round the window's controls, and round an open dialog's.
  useEffect(installTabCycle, []);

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
          <RouteErrorBoundary resetKey={location.pathname}>
            <Suspense fallback={null}>
              <PageArrivals value={arrive}>
                <Routes>
                  {appRoutes.map(({ path, Page }) => (
                    <Route key={path} path={path} element={<Page />} />
                  ))}
                </Routes>
              </PageArrivals>
            </Suspense>
          </RouteErrorBoundary>
        </Content>
      </Layout>
    </Layout>
  );
}
