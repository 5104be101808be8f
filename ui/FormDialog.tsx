import type { ReactNode } from 'react';
import Form from 'antd/es/form';
import type { FormInstance } from 'antd/es/form';
import Modal from 'antd/es/modal';
import { DialogButtons } from './DialogButtons';

interface FormDialogProps<V> {
  title: string;
  submitLabel: string;
  open: boolean;
  onClose: () => void;
  form: FormInstance<V>;
  initialValues: Partial<V>;
  onFinish: (values: V) => void;
  // The form's fields; the submit and cancel buttons follow them.
  children: ReactNode;
}

// A dialog around a form that carries its own buttons, so without a footer.
// The corner button's own name is English whatever the locale. The content is
// created on first open and kept while hidden, entered values included.
export function FormDialog<V>({
  title,
  submitLabel,
  open,
  onClose,
  form,
  initialValues,
  onFinish,
  children,
}: FormDialogProps<V>) {
  return (
    <Modal
      title={title}
      open={open}
      footer={null}
      closable={{ 'aria-label': '关闭' }}
      onCancel={onClose}
    >
      <Form<V> form={form} layout="vertical" initialValues={initialValues} onFinish={onFinish}>
        {children}
        <DialogButtons submitLabel={submitLabel} onCancel={onClose} />
      </Form>
    </Modal>
  );
}
