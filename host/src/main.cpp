// Start-up code of quorva-desktop: prepare the process, then hand over to run().
#include "assembly.hpp"
#include "shell/bench_mark.hpp"
#include "startup.hpp"

int main() {
  shell::bench_mark("main");
  quorva::prepare_process();
  quorva::run();
}
