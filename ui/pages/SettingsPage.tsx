import { useEffect, useRef, useState } from 'react';
import Card from 'antd/es/card';
import Divider from 'antd/es/divider';
import Form from 'antd/es/form';
import Input from 'antd/es/input';
import Select from 'antd/es/select';
import Switch from 'antd/es/switch';
import { PageHeader } from '../PageHeader';
import { SecondaryText } from '../SecondaryText';
import { TextButton } from '../TextButton';
import { useSuccessToast } from '../toast';

export interface AppSettings {
  apiUrl: string;
  autoSync: boolean;
  syncInterval: number;
  proxyMode: 'none' | 'proxymanager' | 'brightdata' | 'custom';
  proxyHost: string;
  // A number until edited; the number input then hands back text.
  proxyPort: number | string;
}

const defaultApiUrl = 'http://localhost:3000';

const initialSettings: AppSettings = {
  apiUrl: defaultApiUrl,
  autoSync: true,
  syncInterval: 30,
  proxyMode: 'none',
  proxyHost: '',
  proxyPort: 8080,
};

const syncIntervalOptions = [
  { label: '5 分钟', value: 5 },
  { label: '15 分钟', value: 15 },
  { label: '30 分钟', value: 30 },
  { label: '1 小时', value: 60 },
];

const proxyModeOptions = [
  { label: '无代理', value: 'none' },
  { label: 'ProxyManager', value: 'proxymanager' },
  { label: 'BrightData', value: 'brightdata' },
  { label: '自定义代理', value: 'custom' },
];

const saveDelayMs = 500;

export function SettingsPage() {
  const [form] = Form.useForm<AppSettings>();
  const toast = useSuccessToast();
  const [saving, setSaving] = useState(false);
  // The loading button already swallows clicks; the ref also stops an Enter
  // press that lands before React has re-rendered the button.
  const savingRef = useRef(false);
  const mountedRef = useRef(false);

  useEffect(() => {
    mountedRef.current = true;
    return () => {
      mountedRef.current = false;
    };
  }, []);

  // Saving stores and sends nothing; the values are not used.
  const save = () => {
    if (savingRef.current) return;
    savingRef.current = true;
    setSaving(true);
    window.setTimeout(() => {
      savingRef.current = false;
      // The toast is shown even when the page was left during the wait.
      if (mountedRef.current) setSaving(false);
      toast('设置已保存');
    }, saveDelayMs);
  };

  return (
    <div>
      <PageHeader title="设置" />

      <Form<AppSettings>
        form={form}
        layout="vertical"
        initialValues={initialSettings}
        onFinish={save}
      >
        <Card title="API 配置" style={{ marginBottom: 16 }}>
          <Form.Item
            name="apiUrl"
            label="API 地址"
            rules={[{ required: true, message: '请输入 API 地址' }]}
          >
            <Input placeholder={defaultApiUrl} />
          </Form.Item>
        </Card>

        <Card title="同步设置" style={{ marginBottom: 16 }}>
          <Form.Item name="autoSync" label="自动同步" valuePropName="checked">
            <Switch />
          </Form.Item>
          <Form.Item name="syncInterval" label="同步间隔（分钟）">
            <Select options={syncIntervalOptions} />
          </Form.Item>
        </Card>

        <Card title="代理设置" style={{ marginBottom: 16 }}>
          <Form.Item name="proxyMode" label="代理模式">
            <Select options={proxyModeOptions} />
          </Form.Item>
          <Form.Item name="proxyHost" label="代理主机">
            <Input placeholder="proxy.example.com" />
          </Form.Item>
          <Form.Item name="proxyPort" label="代理端口">
            <Input type="number" placeholder="8080" />
          </Form.Item>
        </Card>

        <Card title="浏览器设置" style={{ marginBottom: 16 }}>
          <SecondaryText paragraph>浏览器自动化设置将在未来版本中提供。</SecondaryText>
        </Card>

        <Divider />

        <Form.Item>
          <TextButton type="primary" htmlType="submit" loading={saving} label="保存设置" />
        </Form.Item>
      </Form>
    </div>
  );
}
