// invokeCommand and the typed commands, bundled with the page. They call the
// command bridge that the shell injects at document start.
export interface CommandBridge {
  // The shell's bridge takes the name and the arguments; it reads no third
  // value, though it is handed one.
  invoke(cmd: string, args: Record<string, unknown>, options?: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    __QUORVA_BRIDGE__?: CommandBridge;
  }
}

// The one way page code calls the host. Outside the app window there is no
// bridge; that must surface as a rejection, never as a synchronous throw.
// `options` is handed to the bridge untouched, and the shell's bridge does
// nothing with it: no call in the app passes any, and none should expect an
// effect until the bridge reads them.
export async function invokeCommand<T = unknown>(
  cmd: string,
  args: Record<string, unknown> = {},
  options?: unknown,
): Promise<T> {
  const bridge = window.__QUORVA_BRIDGE__;
  if (!bridge || typeof bridge.invoke !== 'function') {
    throw new Error(`command bridge unavailable: cannot invoke ${cmd}`);
  }
  return (await bridge.invoke(cmd, args, options)) as T;
}

// What get_system_info answers.
export interface SystemInfo {
  os: string;
  arch: string;
  version: string;
}

// The host's commands, with the argument keys and answer types it uses.
export const greet = (name: string) => invokeCommand<string>('greet', { name });
export const getSystemInfo = () => invokeCommand<SystemInfo>('get_system_info');
export const openBrowser = (url: string) => invokeCommand<null>('open_browser', { url });
