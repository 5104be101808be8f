import { Component } from 'react';
import type { ReactNode } from 'react';
import Button from 'antd/es/button';
import Empty from 'antd/es/empty';

interface Props {
  children: ReactNode;
}

interface State {
  failed: boolean;
}

// A page that cannot load (its chunk failed, or it threw while rendering)
// takes only the content area with it: the layout and the menu stay, and the
// content says so. A reload fetches the page's code afresh. AppLayout keys the
// boundary by path, so going to another page starts clean.
export class RouteErrorBoundary extends Component<Props, State> {
  state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div role="alert">
        <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="页面加载失败">
          <Button type="primary" onClick={() => window.location.reload()}>
            重新加载
          </Button>
        </Empty>
      </div>
    );
  }
}
