import Form from 'antd/es/form';
import Space from 'antd/es/space';
import { TextButton } from './TextButton';

interface DialogButtonsProps {
  submitLabel: string;
  onCancel: () => void;
}

// The unlabelled row under a dialog form's fields: submit, then cancel.
export function DialogButtons({ submitLabel, onCancel }: DialogButtonsProps) {
  return (
    <Form.Item>
      <Space>
        <TextButton type="primary" htmlType="submit" label={submitLabel} />
        <TextButton label="取消" onClick={onCancel} />
      </Space>
    </Form.Item>
  );
}
