import type { ThemeConfig } from 'antd/es/config-provider';

// Ant Design's own font list with the CJK font the package depends on after
// its generic family, as in the stylesheet. WebKit resolves every family of
// the list, one by one, for each character that the families before it lack;
// each costs a fontconfig match over the installed fonts, for every size and
// weight on the screen. Chinese text now stops at this one instead of going on
// through the emoji families to a search of its own; Latin text never gets
// this far.
const fontFamily = `-apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, 'Helvetica Neue', Arial,
'Noto Sans', sans-serif, 'Noto Sans CJK SC', 'Apple Color Emoji', 'Segoe UI Emoji',
'Segoe UI Symbol', 'Noto Color Emoji'`;

// No algorithm: Ant Design's default light algorithm derives the rest.
export const appTheme: ThemeConfig = {
  token: {
    colorPrimary: '#526985',
    colorInfo: '#526985',
    colorSuccess: '#287353',
    colorWarning: '#895E19',
    colorError: '#B13E46',
    colorText: '#242C35',
    colorTextSecondary: '#5E6C79',
    colorBgLayout: '#F3F4F5',
    colorBgContainer: '#FFFFFF',
    colorBorder: '#DBE0E4',
    borderRadius: 8,
    fontFamily,
    // Ant Design derives lighter hover shades that fail AA under the pointer
    // (white on #718191 3.99:1, #959a9e 2.84:1, #bd6063 4.18:1 on white): the
    // nearest shades of the same hue that pass.
    colorPrimaryHover: '#697888',
    colorLinkHover: '#72777c',
    colorErrorHover: '#ba585c',
  },
  components: {
    Menu: {
      itemSelectedBg: '#E9EEF4',
      itemSelectedColor: '#354D69',
      itemBg: '#F8F9FA',
    },
    // The sider keeps its dark theme; these make it light grey.
    Layout: {
      siderBg: '#F8F9FA',
      triggerBg: '#EEF1F3',
      triggerColor: '#44515E',
    },
    // Ant Design's own description and empty-text greys (3.36:1 and 1.83:1 on
    // white) fail AA for 14 px text; #767676 is the nearest grey that passes.
    Statistic: { colorTextDescription: '#767676' },
    Empty: { colorTextDescription: '#767676' },
    // Secondary text proper is colorTextSecondary, which passes already.
    Typography: { colorTextDescription: '#5E6C79' },
    Table: { colorTextDisabled: '#767676' },
  },
};
