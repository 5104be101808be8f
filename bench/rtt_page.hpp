#pragma once
// The page that times `greet` round trips from inside the web view. It uses the
// command bridge when the shell injected one, otherwise the bare launcher's raw
// message handler "bench", and hands its figures back the same way.
// performance.now() is coarse in WebKit, so calls are timed in batches.
#include <string_view>

namespace bench {

inline constexpr std::string_view k_rtt_page = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>bridge_rtt</title></head>
<body><pre id="out">running</pre>
<script>
(async () => {
  const bridge = window.__QUORVA_BRIDGE__;
  const raw = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bench;
  const args = { name: 'Quorva User' };
  const expected = 'Hello, Quorva User! Welcome to Quorva Desktop.';
  const call = bridge
    ? () => bridge.invoke('greet', args)
    : () => raw.postMessage(JSON.stringify({ cmd: 'greet', args }));
  const report = bridge
    ? (r) => bridge.invoke('bench_report', { report: r })
    : (r) => raw.postMessage(JSON.stringify({ report: r }));
  const median = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    const m = s.length >> 1;
    return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
  };
  const BATCHES = 40, BATCH = 100, WARM = 300, CONCURRENT = 10000, ROUNDS = 7;
  try {
    if (!bridge && !raw) throw new Error('neither the bridge nor the raw handler is present');
    const first = await call();
    if (first !== expected) throw new Error('unexpected answer: ' + JSON.stringify(first));
    for (let i = 0; i < WARM; i++) await call();
    const sequential = [];
    for (let b = 0; b < BATCHES; b++) {
      const t = performance.now();
      for (let i = 0; i < BATCH; i++) await call();
      sequential.push((performance.now() - t) / BATCH);
    }
    const concurrent = [];
    for (let r = 0; r < ROUNDS; r++) {
      const t = performance.now();
      const pending = [];
      for (let i = 0; i < CONCURRENT; i++) pending.push(call());
      const answers = await Promise.all(pending);
      concurrent.push((performance.now() - t) / CONCURRENT);
      if (answers.some((a) => a !== expected)) throw new Error('a concurrent call got a wrong answer');
    }
    await report({
      ok: true,
      via: bridge ? 'bridge' : 'raw',
      sequential_ms: median(sequential),
      sequential_calls: BATCHES * BATCH,
      concurrent_ms: median(concurrent),
      concurrent_calls: CONCURRENT,
      concurrent_rounds: ROUNDS,
    });
  } catch (e) {
    await report({ ok: false, error: String((e && e.message) || e) });
  }
})();
</script></body></html>
)html";

}  // namespace bench
