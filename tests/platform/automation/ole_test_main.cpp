// File: tests/platform/automation/ole_test_main.cpp
//
// The main of the Windows tests that use COM: OLE is initialised on the test thread (a
// single-threaded apartment) before the tests run, as the run time does on its UI thread.

#include <gtest/gtest.h>
#include <ole2.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (FAILED(OleInitialize(nullptr))) {
    return 2;
  }
  const int result = RUN_ALL_TESTS();
  OleUninitialize();
  return result;
}
