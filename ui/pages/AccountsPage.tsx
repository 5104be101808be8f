import Card from 'antd/es/card';
import Form from 'antd/es/form';
import Input from 'antd/es/input';
import Space from 'antd/es/space';
import type { ColumnsType } from 'antd/es/table';
import Tag from 'antd/es/tag';
import { DeleteOutlined, SyncOutlined } from '@ant-design/icons';
import { FormDialog } from '../FormDialog';
import { FormSelect } from '../FormSelect';
import { PageHeader } from '../PageHeader';
import { RecordTable, recordText } from '../RecordTable';
import { useRecordDialog } from '../recordDialog';
import { TextButton } from '../TextButton';
import { useSuccessToast } from '../toast';

export type AccountPlatform = 'amazon' | 'walmart' | 'ebay';
export type AccountStatus = 'connected' | 'disconnected' | 'error';

export interface SellerAccount {
  id: string;
  name: string;
  platform: AccountPlatform;
  merchantId: string;
  marketplace: string;
  status: AccountStatus;
  lastSync: string | null;
}

interface AccountFormValues {
  name: string;
  platform: AccountPlatform;
  merchantId: string;
  marketplace: string;
}

const platformOptions = [
  { label: 'Amazon', value: 'amazon' },
  { label: 'Walmart', value: 'walmart' },
  { label: 'eBay', value: 'ebay' },
];

const platformColors: Record<AccountPlatform, string> = {
  amazon: 'orange',
  walmart: 'blue',
  ebay: 'green',
};

const statusColors: Record<AccountStatus, string> = {
  connected: 'success',
  disconnected: 'default',
  error: 'error',
};

// Amazon marketplace identifiers, offered whatever the platform.
const marketplaceOptions = [
  { label: '美国 (US)', value: 'ATVPDKIKX0DER' },
  { label: '英国 (UK)', value: 'A1F83G8C2ARO7P' },
  { label: '德国 (DE)', value: 'A1PA6795UKMFR9' },
  { label: '日本 (JP)', value: 'A1VC38T7YXB528' },
];

const columns: ColumnsType<SellerAccount> = [
  { title: '名称', dataIndex: 'name', key: 'name', render: recordText },
  { title: '商户ID', dataIndex: 'merchantId', key: 'merchantId', render: recordText },
  {
    title: '平台',
    dataIndex: 'platform',
    key: 'platform',
    render: (platform: AccountPlatform) => (
      <Tag color={platformColors[platform]}>{platform.toUpperCase()}</Tag>
    ),
  },
  { title: '市场', dataIndex: 'marketplace', key: 'marketplace' },
  {
    title: '状态',
    dataIndex: 'status',
    key: 'status',
    render: (status: AccountStatus) => <Tag color={statusColors[status]}>{status}</Tag>,
  },
  {
    title: '上次同步',
    dataIndex: 'lastSync',
    key: 'lastSync',
    render: (lastSync: string | null) => lastSync || '-',
  },
  {
    title: '操作',
    key: 'actions',
    render: () => (
      <Space>
        <TextButton type="link" size="small" icon={<SyncOutlined />} label="同步" />
        <TextButton type="link" size="small" danger icon={<DeleteOutlined />} label="删除" />
      </Space>
    ),
  },
];

function newAccount(values: AccountFormValues, id: string): SellerAccount {
  return {
    id,
    name: values.name,
    platform: values.platform,
    merchantId: values.merchantId,
    marketplace: values.marketplace,
    status: 'disconnected',
    lastSync: null,
  };
}

export function AccountsPage() {
  const toast = useSuccessToast();
  const accounts = useRecordDialog(newAccount, { onAdded: () => toast('账号添加成功') });

  return (
    <div>
      <PageHeader title="账号管理" action={{ label: '添加账号', onClick: accounts.openDialog }} />

      <Card>
        <RecordTable<SellerAccount>
          columns={columns}
          records={accounts.records}
          emptyText={'暂无账号，点击"添加账号"开始'}
        />
      </Card>

      <FormDialog<AccountFormValues>
        title="添加账号"
        submitLabel="添加"
        initialValues={{ platform: 'amazon' }}
        {...accounts.dialog}
      >
        <Form.Item
          name="name"
          label="账号名称"
          rules={[{ required: true, message: '请输入账号名称' }]}
        >
          <Input placeholder="请输入账号名称" />
        </Form.Item>
        <Form.Item name="platform" label="平台" rules={[{ required: true, message: '请选择平台' }]}>
          <FormSelect options={platformOptions} />
        </Form.Item>
        <Form.Item
          name="merchantId"
          label="商户ID"
          rules={[{ required: true, message: '请输入商户ID' }]}
        >
          <Input placeholder="请输入商户ID" />
        </Form.Item>
        <Form.Item
          name="marketplace"
          label="市场"
          rules={[{ required: true, message: '请选择市场' }]}
        >
          <FormSelect placeholder="请选择市场" options={marketplaceOptions} />
        </Form.Item>
      </FormDialog>
    </div>
  );
}
