// The main of every library's test program. Past a file-size limit the
// kernel stops a writing process with SIGXFSZ; ignored, the write fails with
// EFBIG instead, which the code under test reports as it does a full disk.
#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
