import type { CSSProperties, ReactNode } from 'react';
import theme from 'antd/es/theme';
import Typography from 'antd/es/typography';

interface SecondaryTextProps {
  children: ReactNode;
  style?: CSSProperties;
}

// Secondary text in the theme's colorTextSecondary. Ant Design's own
// "secondary" type draws in colorTextDescription, a lighter, untinted grey.
export function SecondaryText({ children, style }: SecondaryTextProps) {
  const { token } = theme.useToken();
  return (
    <Typography.Text type="secondary" style={{ color: token.colorTextSecondary, ...style }}>
      {children}
    </Typography.Text>
  );
}
