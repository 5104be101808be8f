import { cloneElement, isValidElement } from 'react';
import type { ReactElement } from 'react';
import Button from 'antd/es/button';
import type { ButtonProps } from 'antd/es/button';

type TextButtonProps = Omit<ButtonProps, 'children' | 'icon'> & {
  label: string;
  icon?: ReactElement;
};

const twoChineseCharacters = /^[\u4E00-\u9FA5]{2}$/;

// A button named by its label as written, never by its icon ("sync 同步"):
// the icon is decoration and hidden. Ant Design spaces out a two-character
// Chinese label for the eye ("取 消") on a bordered button without an icon;
// the same space is drawn here, hidden from the name, so a screen reader gets
// the word. Any other label is also the button's explicit name, which Ant
// Design's loading spinner then stays out of.
export function TextButton({ label, icon, ...props }: TextButtonProps) {
  const shownIcon = isValidElement(icon)
    ? cloneElement(icon as ReactElement<{ 'aria-hidden'?: boolean }>, { 'aria-hidden': true })
    : undefined;
  const spacedOut =
    !icon && props.type !== 'link' && props.type !== 'text' && twoChineseCharacters.test(label);
  if (spacedOut) {
    return (
      <Button icon={shownIcon} {...props}>
        <span>
          {label[0]}
          <span aria-hidden="true"> </span>
          {label[1]}
        </span>
      </Button>
    );
  }
  return (
    <Button aria-label={label} icon={shownIcon} {...props}>
      {label}
    </Button>
  );
}
