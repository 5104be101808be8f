import { useEffect, useState } from 'react';
import Card from 'antd/es/card';
import Col from 'antd/es/col';
import Row from 'antd/es/row';
import Statistic from 'antd/es/statistic';
import theme from 'antd/es/theme';
import Typography from 'antd/es/typography';
import {
  CheckCircleOutlined,
  ShopOutlined,
  SyncOutlined,
  WarningOutlined,
} from '@ant-design/icons';
import { getSystemInfo, greet } from '../bridge';
import type { SystemInfo } from '../bridge';
import { PageHeader } from '../PageHeader';
import { SecondaryText } from '../SecondaryText';

// Replaces Ant Design's third-of-a-row width and grid-line shadow (also on hover).
const quickActionStyle = {
  width: '100%',
  textAlign: 'center',
  float: 'none',
  boxShadow: 'none',
} as const;

export function DashboardPage() {
  const [systemInfo, setSystemInfo] = useState<SystemInfo | null>(null);
  const [greeting, setGreeting] = useState('');
  const { token } = theme.useToken();

  useEffect(() => {
    // Answers that arrive after the page is gone are dropped.
    let mounted = true;
    // A failed call shows nothing: the card simply stays away.
    getSystemInfo().then(
      (info) => {
        if (mounted) setSystemInfo(info);
      },
      () => {},
    );
    greet('Quorva User').then(
      (text) => {
        if (mounted) setGreeting(text);
      },
      () => {},
    );
    return () => {
      mounted = false;
    };
  }, []);

  // The icons only decorate: each statistic and action is named by its text.
  const statistics = [
    { title: '卖家账号', icon: <ShopOutlined aria-hidden />, color: token.colorPrimary },
    { title: '今日完成', icon: <CheckCircleOutlined aria-hidden />, color: token.colorSuccess },
    { title: '运行中', icon: <SyncOutlined aria-hidden spin />, color: token.colorInfo },
    { title: '待处理', icon: <WarningOutlined aria-hidden />, color: token.colorWarning },
  ];
  const quickActions = [
    { label: '添加账号', Icon: ShopOutlined, color: token.colorPrimary },
    { label: '同步数据', Icon: SyncOutlined, color: token.colorSuccess },
    { label: '创建任务', Icon: CheckCircleOutlined, color: token.colorInfo },
    { label: '查看日志', Icon: WarningOutlined, color: token.colorWarning },
  ];

  return (
    <div>
      <PageHeader title="仪表盘" />

      {greeting && (
        <Card style={{ marginBottom: 24 }}>
          <Typography.Text>{greeting}</Typography.Text>
          {systemInfo && (
            <SecondaryText style={{ marginLeft: 16 }}>
              {`系统: ${systemInfo.os} (${systemInfo.arch}) | 版本: ${systemInfo.version}`}
            </SecondaryText>
          )}
        </Card>
      )}

      <Row gutter={[16, 16]}>
        {statistics.map((stat) => (
          <Col key={stat.title} xs={24} sm={12} lg={6}>
            <Card>
              <Statistic
                title={stat.title}
                value={0}
                prefix={stat.icon}
                valueStyle={{ color: stat.color }}
              />
            </Card>
          </Col>
        ))}
      </Row>

      <Row gutter={[16, 16]} style={{ marginTop: 24 }}>
        <Col span={24}>
          <Card title="快速操作">
            <div className="platform-quick-actions">
              {quickActions.map(({ label, Icon, color }) => (
                <Card.Grid key={label} style={quickActionStyle}>
                  <Icon aria-hidden style={{ fontSize: 32, color }} />
                  <div style={{ marginTop: 8 }}>{label}</div>
                </Card.Grid>
              ))}
            </div>
          </Card>
        </Col>
      </Row>
    </div>
  );
}
