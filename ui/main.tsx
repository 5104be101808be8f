import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { invokeCommand } from './bridge';
import './styles.css';

function Greeting() {
  const [greeting, setGreeting] = useState('');
  useEffect(() => {
    invokeCommand<string>('greet', { name: 'Quorva User' }).then(setGreeting, () => {});
  }, []);
  return <h3>{greeting}</h3>;
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Greeting />
  </StrictMode>,
);
