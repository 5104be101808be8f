import { cloneElement, isValidElement } from 'react';
import type { ReactElement, ReactNode } from 'react';
import zhCN from 'antd/es/locale/zh_CN';
import Table from 'antd/es/table';
import type { ColumnsType } from 'antd/es/table';

type PagerItem = 'page' | 'prev' | 'next' | 'jump-prev' | 'jump-next';
type Hideable = ReactElement<{
  'aria-hidden'?: boolean;
  'aria-label'?: string;
  children?: ReactNode;
}>;

const hidden = (element: ReactNode) =>
  isValidElement(element) ? cloneElement(element as Hideable, { 'aria-hidden': true }) : element;

// The pager's arrows are buttons holding only an icon, which names them "left"
// and "right": they get the pager's own Chinese titles instead. The jumps'
// items already carry those titles, so what they hold (an arrow and dots) is
// hidden.
function pagerItem(_page: number, type: PagerItem, element: ReactNode): ReactNode {
  if (!isValidElement(element)) return element;
  const item = element as Hideable;
  if (type === 'prev' || type === 'next') {
    const name = type === 'prev' ? zhCN.Pagination?.prev_page : zhCN.Pagination?.next_page;
    return cloneElement(item, { 'aria-label': name }, hidden(item.props.children));
  }
  if (type === 'jump-prev' || type === 'jump-next') return hidden(item);
  return element;
}

interface RecordTableProps<T> {
  columns: ColumnsType<T>;
  records: T[];
  emptyText: string;
}

// A table of in-page records, keyed by id. In a window too narrow for it, it
// scrolls inside its card instead of widening the page.
export function RecordTable<T extends { id: string }>({
  columns,
  records,
  emptyText,
}: RecordTableProps<T>) {
  return (
    <Table<T>
      className="record-table"
      scroll={{ x: 'max-content' }}
      rowKey="id"
      columns={columns}
      dataSource={records}
      locale={{ emptyText }}
      pagination={{ itemRender: pagerItem }}
    />
  );
}

// Text the user typed, so of any length: cut short, the whole of it on hover.
export function recordText(text: string) {
  return (
    <span className="record-text" title={text}>
      {text}
    </span>
  );
}
