import { useState } from 'react';
import Card from 'antd/es/card';
import Empty from 'antd/es/empty';
import Input from 'antd/es/input';
import List from 'antd/es/list';
import Space from 'antd/es/space';
import Tag from 'antd/es/tag';
import Typography from 'antd/es/typography';
import { GlobalOutlined, PlayCircleOutlined, StopOutlined } from '@ant-design/icons';
import { PageHeader } from '../PageHeader';
import { TextButton } from '../TextButton';
import { SecondaryText } from '../SecondaryText';
import { useRecordIds } from '../recordIds';

export type SessionStatus = 'idle' | 'running' | 'stopped';

export interface BrowserSession {
  id: string;
  name: string;
  status: SessionStatus;
  url: string | null;
  proxy: string | null;
}

const statusColors: Record<SessionStatus, string> = {
  idle: 'default',
  running: 'success',
  stopped: 'error',
};

const playwrightFeatures = [
  '多浏览器支持 (Chromium, Firefox, WebKit)',
  '代理配置和切换',
  '指纹浏览器模拟',
  '自动化脚本执行',
  '页面截图和录制',
];

function SessionDescription({ session }: { session: BrowserSession }) {
  return (
    <>
      <SecondaryText>{`URL: ${session.url || '未启动'}`}</SecondaryText>
      {session.proxy && (
        <SecondaryText style={{ marginLeft: 16 }}>{`代理: ${session.proxy}`}</SecondaryText>
      )}
    </>
  );
}

export function BrowserPage() {
  const [sessions, setSessions] = useState<BrowserSession[]>([]);
  const [quickUrl, setQuickUrl] = useState('https://www.amazon.com');
  const nextId = useRecordIds();

  const createSession = () => {
    const id = nextId();
    setSessions((previous) => [
      ...previous,
      { id, name: `Browser ${previous.length + 1}`, status: 'idle', url: null, proxy: null },
    ]);
  };

  // A session takes the quick-launch address as it stands at the moment it starts.
  const startSession = (id: string) => {
    const url = quickUrl;
    setSessions((previous) =>
      previous.map((session) =>
        session.id === id ? { ...session, status: 'running', url } : session,
      ),
    );
  };

  const stopSession = (id: string) => {
    setSessions((previous) =>
      previous.map((session) => (session.id === id ? { ...session, status: 'stopped' } : session)),
    );
  };

  const sessionAction = (session: BrowserSession) =>
    session.status === 'running' ? (
      <TextButton
        type="link"
        danger
        icon={<StopOutlined />}
        label="停止"
        onClick={() => stopSession(session.id)}
      />
    ) : (
      <TextButton
        type="link"
        icon={<PlayCircleOutlined />}
        label="启动"
        onClick={() => startSession(session.id)}
      />
    );

  return (
    <div>
      <PageHeader title="浏览器管理" action={{ label: '新建会话', onClick: createSession }} />

      <Card title="快速启动" style={{ marginBottom: 16 }}>
        <Space.Compact style={{ width: '100%' }}>
          <Input
            prefix={<GlobalOutlined aria-hidden />}
            placeholder="输入 URL"
            value={quickUrl}
            onChange={(event) => setQuickUrl(event.target.value)}
          />
          <TextButton type="primary" label="打开" />
        </Space.Compact>
      </Card>

      <Card title="浏览器会话">
        {sessions.length === 0 ? (
          <Empty description="暂无浏览器会话" />
        ) : (
          <List<BrowserSession>
            rowKey="id"
            dataSource={sessions}
            renderItem={(session) => (
              <List.Item actions={[sessionAction(session)]}>
                <List.Item.Meta
                  avatar={<GlobalOutlined aria-hidden style={{ fontSize: 24 }} />}
                  title={
                    <Space>
                      {session.name}
                      <Tag color={statusColors[session.status]}>{session.status}</Tag>
                    </Space>
                  }
                  description={<SessionDescription session={session} />}
                />
              </List.Item>
            )}
          />
        )}
      </Card>

      <Card title="Playwright 集成说明" style={{ marginTop: 16 }}>
        <Typography.Paragraph>
          浏览器自动化功能基于 Playwright 实现，支持以下特性：
        </Typography.Paragraph>
        <ul>
          {playwrightFeatures.map((feature) => (
            <li key={feature}>{feature}</li>
          ))}
        </ul>
      </Card>
    </div>
  );
}
