import App from 'antd/es/app';
import { CheckCircleFilled } from '@ant-design/icons';

// The app's success toast. It is raised through the App wrapper's context,
// so it takes the app's theme (colorSuccess, not Ant Design's default green);
// its icon is Ant Design's own, hidden, so that a screen reader reads the text
// alone and not "check-circle" first. It outlives the page that raised it.
export function useSuccessToast(): (text: string) => void {
  const { message } = App.useApp();
  return (text) => {
    message.success({ content: text, icon: <CheckCircleFilled aria-hidden /> });
  };
}
