/*
 * Passes the command line on to zelmoraMain and returns its result as the exit code.
 */
#include "main.h"

int main(int argc, char* argv[]) {
  return zelmoraMain(argc, argv);
}
