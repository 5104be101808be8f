import { Component } from 'react';
import type { ReactNode } from 'react';
import Empty from 'antd/es/empty';
import { TextButton } from './TextButton';

interface Props {
  children: ReactNode;
  // The path shown: a failure is forgotten when it changes.
  resetKey: string;
}

interface State {
  failed: boolean;
  resetKey: string;
}

// A page that cannot load (its chunk failed, or it threw while rendering)
// takes only the content area with it: the layout and the menu stay, and the
// content says so. A reload fetches the page's code afresh. Going to another
// path starts clean; the boundary is not keyed by it, since a key would also
// remount the page that is shown when only its address's form changes.
export class RouteErrorBoundary extends Component<Props, State> {
  state: State = { failed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError(): Partial<State> {
    return { failed: true };
  }

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.resetKey === state.resetKey ? null : { failed: false, resetKey: props.resetKey };
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div role="alert">
        <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="页面加载失败">
          <TextButton type="primary" label="重新加载" onClick={() => window.location.reload()} />
        </Empty>
      </div>
    );
  }
}
