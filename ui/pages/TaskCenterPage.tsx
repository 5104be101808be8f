import Card from 'antd/es/card';
import Form from 'antd/es/form';
import Progress from 'antd/es/progress';
import type { ColumnsType } from 'antd/es/table';
import Tag from 'antd/es/tag';
import { PauseCircleOutlined, PlayCircleOutlined } from '@ant-design/icons';
import { FormDialog } from '../FormDialog';
import { FormInputNumber } from '../FormInputNumber';
import { FormSelect } from '../FormSelect';
import { PageHeader } from '../PageHeader';
import { RecordTable } from '../RecordTable';
import { useRecordDialog } from '../recordDialog';
import { TextButton } from '../TextButton';

export type TaskType = 'asin_detail' | 'review' | 'seller' | 'keyword';
export type TaskStatus = 'pending' | 'running' | 'completed' | 'failed';

export interface CollectionTask {
  id: string;
  type: TaskType;
  status: TaskStatus;
  progress: number;
  total: number;
  createdAt: string;
}

interface TaskFormValues {
  type: TaskType;
  total: number;
}

const taskTypeOptions: { label: string; value: TaskType }[] = [
  { label: 'ASIN 详情采集', value: 'asin_detail' },
  { label: '评论采集', value: 'review' },
  { label: '卖家信息采集', value: 'seller' },
  { label: '关键词排名', value: 'keyword' },
];

const statusColors: Record<TaskStatus, string> = {
  pending: 'default',
  running: 'processing',
  completed: 'success',
  failed: 'error',
};

export function taskTypeLabel(type: string): string {
  return taskTypeOptions.find((option) => option.value === type)?.label ?? type;
}

// Divide first, then scale: 29 of 200 gives 14.499999999999998 and so 14.
// Math.round rounds halves up, so 1 of 8 gives 13.
export function progressPercent(progress: number, total: number): number {
  return total > 0 ? Math.round((progress / total) * 100) : 0;
}

function TaskProgress({ task }: { task: CollectionTask }) {
  const percent = progressPercent(task.progress, task.total);
  return (
    <Progress
      aria-label={`任务进度 ${Math.min(Math.max(percent, 0), 100)}%`}
      className="record-progress"
      percent={percent}
      size="small"
      status={task.status === 'failed' ? 'exception' : undefined}
    />
  );
}

function TaskAction({ task }: { task: CollectionTask }) {
  if (task.status === 'pending') {
    return <TextButton type="link" size="small" icon={<PlayCircleOutlined />} label="开始" />;
  }
  if (task.status === 'running') {
    return <TextButton type="link" size="small" icon={<PauseCircleOutlined />} label="暂停" />;
  }
  return null;
}

const columns: ColumnsType<CollectionTask> = [
  {
    title: '任务类型',
    dataIndex: 'type',
    key: 'type',
    render: (type: string) => taskTypeLabel(type),
  },
  {
    title: '状态',
    dataIndex: 'status',
    key: 'status',
    render: (status: TaskStatus) => <Tag color={statusColors[status]}>{status}</Tag>,
  },
  { title: '进度', key: 'progress', render: (_, task) => <TaskProgress task={task} /> },
  { title: '创建时间', dataIndex: 'createdAt', key: 'createdAt' },
  { title: '操作', key: 'actions', render: (_, task) => <TaskAction task={task} /> },
];

// The table renders every status, though this release only ever creates "pending" tasks.
export function TaskTable({ tasks }: { tasks: CollectionTask[] }) {
  return <RecordTable<CollectionTask> columns={columns} records={tasks} emptyText="暂无任务" />;
}

function newTask(values: TaskFormValues, id: string): CollectionTask {
  return {
    id,
    type: values.type,
    status: 'pending',
    progress: 0,
    total: values.total,
    createdAt: new Date().toLocaleString(),
  };
}

export function TaskCenterPage() {
  const tasks = useRecordDialog(newTask, { newestFirst: true });

  return (
    <div>
      <PageHeader title="任务中心" action={{ label: '创建任务', onClick: tasks.openDialog }} />

      <Card>
        <TaskTable tasks={tasks.records} />
      </Card>

      <FormDialog<TaskFormValues>
        title="创建任务"
        submitLabel="创建"
        initialValues={{ total: 100 }}
        {...tasks.dialog}
      >
        <Form.Item
          name="type"
          label="任务类型"
          rules={[{ required: true, message: '请选择任务类型' }]}
        >
          <FormSelect placeholder="请选择任务类型" options={taskTypeOptions} />
        </Form.Item>
        <Form.Item
          name="total"
          label="目标数量"
          rules={[{ required: true, message: '请输入目标数量' }]}
        >
          <FormInputNumber min={1} max={10000} style={{ width: '100%' }} />
        </Form.Item>
      </FormDialog>
    </div>
  );
}
