import { createContext, useCallback, useContext, useEffect, useRef } from 'react';
import type { RefObject } from 'react';

export const appName = 'Quorva Desktop';

type Arrive = (title: HTMLElement) => void;

const ArrivalContext = createContext<Arrive>(() => {});

export const PageArrivals = ArrivalContext.Provider;

// Says which page is shown once it is: the document's title names it, and
// after a change of page the focus moves to the page's title, which a screen
// reader then reads, as WAI-ARIA's single-page pattern has it. The first page
// takes no focus, and neither does a page whose own menu item is chosen again
// (routeKey stays the same). The page reports its title when it has mounted,
// which for a page still being fetched is later than the route's change.
export function usePageArrivals(routeKey: string | null): Arrive {
  const route = useRef(routeKey);
  route.current = routeKey;
  // The route last arrived at; undefined before the first.
  const last = useRef<string | null | undefined>(undefined);

  // Until the page reports (it may have already, in this same commit), the
  // title names no page.
  useEffect(() => {
    if (last.current !== routeKey) document.title = appName;
    if (routeKey === null) last.current = null;
  }, [routeKey]);

  return useCallback((title: HTMLElement) => {
    document.title = `${title.textContent} - ${appName}`;
    if (last.current !== undefined && last.current !== route.current) {
      title.focus({ preventScroll: true });
    }
    last.current = route.current;
  }, []);
}

// The page title's side: it reports itself once mounted.
export function usePageTitle(): RefObject<HTMLHeadingElement> {
  const arrive = useContext(ArrivalContext);
  const title = useRef<HTMLHeadingElement>(null);
  useEffect(() => {
    if (title.current) arrive(title.current);
  }, [arrive]);
  return title;
}
