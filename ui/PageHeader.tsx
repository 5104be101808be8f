import Button from 'antd/es/button';
import Typography from 'antd/es/typography';
import { PlusOutlined } from '@ant-design/icons';

interface PageHeaderProps {
  title: string;
  action?: { label: string; onClick: () => void };
}

// A page title, and on pages with a main action, the title and its button in one row.
export function PageHeader({ title, action }: PageHeaderProps) {
  const heading = <Typography.Title level={3}>{title}</Typography.Title>;
  if (!action) {
    return heading;
  }
  return (
    <div style={{ display: 'flex', justifyContent: 'space-between', marginBottom: 16 }}>
      {heading}
      <Button type="primary" icon={<PlusOutlined />} onClick={action.onClick}>
        {action.label}
      </Button>
    </div>
  );
}
