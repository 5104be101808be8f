import Button from 'antd/es/button';
import Form from 'antd/es/form';
import Space from 'antd/es/space';

interface DialogButtonsProps {
  submitLabel: string;
  onCancel: () => void;
}

// The unlabelled row under a dialog form's fields: submit, then cancel.
export function DialogButtons({ submitLabel, onCancel }: DialogButtonsProps) {
  return (
    <Form.Item>
      <Space>
        <Button type="primary" htmlType="submit">
          {submitLabel}
        </Button>
        <Button onClick={onCancel}>取消</Button>
      </Space>
    </Form.Item>
  );
}
