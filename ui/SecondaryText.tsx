import type { CSSProperties, ReactNode } from 'react';
import theme from 'antd/es/theme';
import Typography from 'antd/es/typography';

interface SecondaryTextProps {
  children: ReactNode;
  style?: CSSProperties;
  // A paragraph of its own rather than a run inside a line.
  paragraph?: boolean;
}

// Secondary text in the theme's colorTextSecondary. Ant Design's own
// "secondary" type draws in colorTextDescription, a lighter, untinted grey.
export function SecondaryText({ children, style, paragraph = false }: SecondaryTextProps) {
  const { token } = theme.useToken();
  const Element = paragraph ? Typography.Paragraph : Typography.Text;
  return (
    <Element type="secondary" style={{ color: token.colorTextSecondary, ...style }}>
      {children}
    </Element>
  );
}
