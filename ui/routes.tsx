import { lazy } from 'react';
import type { ComponentType } from 'react';
import {
  DashboardOutlined,
  GlobalOutlined,
  RobotOutlined,
  SettingOutlined,
  ShopOutlined,
} from '@ant-design/icons';
import { matchPath } from 'react-router-dom';
import { DashboardPage } from './pages/DashboardPage';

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

export interface AppRoute {
  // The route's path, which is also its menu item's key and link.
  path: string;
  label: string;
  Icon: typeof DashboardOutlined;
  Page: ComponentType;
}

// Every screen, in menu order. The menu, the router and the highlight all read it.
export const appRoutes: AppRoute[] = [
  { path: '/', label: '仪表盘', Icon: DashboardOutlined, Page: DashboardPage },
  { path: '/accounts', label: '账号管理', Icon: ShopOutlined, Page: AccountsPage },
  { path: '/tasks', label: '任务中心', Icon: RobotOutlined, Page: TaskCenterPage },
  { path: '/browser', label: '浏览器', Icon: GlobalOutlined, Page: BrowserPage },
  { path: '/settings', label: '设置', Icon: SettingOutlined, Page: SettingsPage },
];

// The route a path shows, matched as the router matches it: case ignored, a
// trailing slash tolerated. Null where no route matches.
export function routeOf(pathname: string): AppRoute | null {
  return appRoutes.find((route) => matchPath(route.path, pathname)) ?? null;
}
