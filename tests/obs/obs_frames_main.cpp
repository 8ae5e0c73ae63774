// The libobs test program: the frame tests by default; "luma-wipe" drives
// OBS's own Luma Wipe with a given map and dumps its frames;
// "luma-wipe-check" holds it against the mask library's masks; "bench" times
// the processor's share of a Reveal frame.
#include <cstring>

int RunFrameTests(int argc, char** argv);
int RunLumaWipe(int argc, char** argv);
int RunLumaWipeCheck(int argc, char** argv);
int RunBench(int argc, char** argv);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "luma-wipe") == 0) return RunLumaWipe(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "luma-wipe-check") == 0) return RunLumaWipeCheck(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0) return RunBench(argc - 1, argv + 1);
    return RunFrameTests(argc, argv);
}
