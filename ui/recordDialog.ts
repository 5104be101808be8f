import { useState } from 'react';
import Form from 'antd/es/form';
import type { FormInstance } from 'antd/es/form';
import { useRecordIds } from './recordIds';

interface RecordDialog<R, V> {
  records: R[];
  openDialog: () => void;
  // What FormDialog takes to show the dialog and add a record from its form.
  dialog: {
    open: boolean;
    onClose: () => void;
    form: FormInstance<V>;
    onFinish: (values: V) => void;
  };
}

// A page's records with the dialog that adds one: a submitted form becomes a
// record with a fresh id, at the end of the list or, newest first, at its
// front; the dialog then closes and its form starts over.
export function useRecordDialog<R, V>(
  build: (values: V, id: string) => R,
  { newestFirst = false, onAdded }: { newestFirst?: boolean; onAdded?: (record: R) => void } = {},
): RecordDialog<R, V> {
  const [records, setRecords] = useState<R[]>([]);
  const [open, setOpen] = useState(false);
  const [form] = Form.useForm<V>();
  const nextId = useRecordIds();

  const onFinish = (values: V) => {
    const record = build(values, nextId());
    setRecords((previous) => (newestFirst ? [record, ...previous] : [...previous, record]));
    setOpen(false);
    form.resetFields();
    onAdded?.(record);
  };

  return {
    records,
    openDialog: () => setOpen(true),
    dialog: { open, onClose: () => setOpen(false), form, onFinish },
  };
}
