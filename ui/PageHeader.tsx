import Typography from 'antd/es/typography';
import { PlusOutlined } from '@ant-design/icons';
import { usePageTitle } from './pageArrival';
import { TextButton } from './TextButton';

interface PageHeaderProps {
  title: string;
  action?: { label: string; onClick: () => void };
}

// A page title, and on pages with a main action, the title and its button in one row.
// The title takes the focus when its page is opened (see pageArrival.ts), never from Tab.
export function PageHeader({ title, action }: PageHeaderProps) {
  const ref = usePageTitle();
  const heading = (
    <Typography.Title ref={ref} level={3} className="page-title" tabIndex={-1}>
      {title}
    </Typography.Title>
  );
  if (!action) {
    return heading;
  }
  return (
    <div style={{ display: 'flex', justifyContent: 'space-between', marginBottom: 16 }}>
      {heading}
      <TextButton
        type="primary"
        icon={<PlusOutlined />}
        label={action.label}
        onClick={action.onClick}
      />
    </div>
  );
}
