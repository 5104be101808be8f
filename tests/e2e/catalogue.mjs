// Every command of the permission catalogue, by the module name it travels
// under ("plugin:<module>|<command>"). None of them is granted to the page.
export const moduleCommands = {
  app: [
    'app_hide', 'app_show', 'bundle_type', 'default_window_icon',
    'fetch_data_store_identifiers', 'identifier', 'name', 'register_listener',
    'remove_data_store', 'remove_listener', 'set_app_theme', 'set_dock_visibility',
    'version', 'shell_version',
  ],
  event: ['emit', 'emit_to', 'listen', 'unlisten'],
  image: ['from_bytes', 'from_path', 'new', 'rgba', 'size'],
  menu: [
    'append', 'create_default', 'get', 'insert', 'is_checked', 'is_enabled', 'items', 'new',
    'popup', 'prepend', 'remove', 'remove_at', 'set_accelerator', 'set_as_app_menu',
    'set_as_help_menu_for_nsapp', 'set_as_window_menu', 'set_as_windows_menu_for_nsapp',
    'set_checked', 'set_enabled', 'set_icon', 'set_text', 'text',
  ],
  path: [
    'basename', 'dirname', 'extname', 'is_absolute', 'join', 'normalize', 'resolve',
    'resolve_directory',
  ],
  resources: ['close'],
  tray: [
    'get_by_id', 'new', 'remove_by_id', 'set_icon', 'set_icon_as_template', 'set_menu',
    'set_show_menu_on_left_click', 'set_temp_dir_path', 'set_title', 'set_tooltip',
    'set_visible',
  ],
  webview: [
    'clear_all_browsing_data', 'create_webview', 'create_webview_window', 'get_all_webviews',
    'internal_toggle_devtools', 'print', 'reparent', 'set_webview_auto_resize',
    'set_webview_background_color', 'set_webview_focus', 'set_webview_position',
    'set_webview_size', 'set_webview_zoom', 'webview_close', 'webview_hide',
    'webview_position', 'webview_show', 'webview_size',
  ],
  window: [
    'available_monitors', 'center', 'close', 'create', 'current_monitor', 'cursor_position',
    'destroy', 'get_all_windows', 'hide', 'inner_position', 'inner_size',
    'internal_toggle_maximize', 'is_always_on_top', 'is_closable', 'is_decorated',
    'is_enabled', 'is_focused', 'is_fullscreen', 'is_maximizable', 'is_maximized',
    'is_minimizable', 'is_minimized', 'is_resizable', 'is_visible', 'maximize', 'minimize',
    'monitor_from_point', 'outer_position', 'outer_size', 'primary_monitor',
    'request_user_attention', 'scale_factor', 'set_always_on_bottom', 'set_always_on_top',
    'set_background_color', 'set_badge_count', 'set_badge_label', 'set_closable',
    'set_content_protected', 'set_cursor_grab', 'set_cursor_icon', 'set_cursor_position',
    'set_cursor_visible', 'set_decorations', 'set_effects', 'set_enabled', 'set_focus',
    'set_focusable', 'set_fullscreen', 'set_icon', 'set_ignore_cursor_events',
    'set_max_size', 'set_maximizable', 'set_min_size', 'set_minimizable',
    'set_overlay_icon', 'set_position', 'set_progress_bar', 'set_resizable', 'set_shadow',
    'set_simple_fullscreen', 'set_size', 'set_size_constraints', 'set_skip_taskbar',
    'set_theme', 'set_title', 'set_title_bar_style', 'set_visible_on_all_workspaces', 'show',
    'start_dragging', 'start_resize_dragging', 'theme', 'title', 'toggle_maximize',
    'unmaximize', 'unminimize',
  ],
  dialog: ['message', 'open', 'save'],
  fs: [
    'copy_file', 'create', 'exists', 'fstat', 'ftruncate', 'lstat', 'mkdir', 'open', 'read',
    'read_dir', 'read_file', 'read_text_file', 'read_text_file_lines',
    'read_text_file_lines_next', 'remove', 'rename', 'seek', 'size',
    'start_accessing_security_scoped_resource', 'stat',
    'stop_accessing_security_scoped_resource', 'truncate', 'unwatch', 'watch', 'write',
    'write_file', 'write_text_file',
  ],
  shell: ['execute', 'kill', 'open', 'spawn', 'stdin_write'],
  store: [
    'clear', 'delete', 'entries', 'get', 'get_store', 'has', 'keys', 'length', 'load',
    'reload', 'reset', 'save', 'set', 'values',
  ],
};

export function allModuleCommandNames() {
  return Object.entries(moduleCommands).flatMap(([module, commands]) =>
    commands.map((command) => `plugin:${module}|${command}`));
}
