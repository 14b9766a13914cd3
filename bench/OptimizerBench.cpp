// Compacting a recording (one global table, then each frame cut to what changed; as the
// program does it, frame by frame while recording and the rest at its end), copying the
// image for the picture view, rendering its first frame and writing the file, for
// LCD-like animations of the sizes the emulator shows, next to what gifsicle -O3 makes
// of the same frames written without compaction.
//
//   optimizer_bench [--quick] [--no-gifsicle] [--jjn] [--whole]
//
// --jjn imports the frames with Jarvis, Judice and Ninke diffusion instead of the
// nearest grey; --whole compacts the whole recording at its end.
//
// Every animation is measured in a process of its own (the program starts itself
// with --one), so that its peak memory is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/LcdRecording.h"
#include "gif/FrameImport.h"
#include "gif/GIFImage.h"
#include "gif/RecordingCompactor.h"
#include "gif/Renderer.h"

namespace {

namespace fs = std::filesystem;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Peak resident memory since the last reset, in MiB.
double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Resident memory of the heap and other private mappings, in MiB: the program's code,
// read in from its file as it first runs, is not what a recording holds.
double CurrentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) / 1024.0;
    return 0;
}

// What the recording holds (the growth of resident memory while it was made) per pixel recorded.
double BytesPerPixel(double mib, int frames, int width, int height) {
    return mib * 1024.0 * 1024.0 / (double(frames) * width * height);
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The frames as a capture run imports them: grey shades, nearest colour or diffusion.
gif::ReductionSettings RecordingReduction(bool jjn) {
    return {gif::ReductionMethod::GrayShades,
            jjn ? gif::DitherKind::JarvisJudiceNinkeDiffusion : gif::DitherKind::NearestColor,
            gif::DefaultReduction.paletteBits};
}

int RunOne(int frames, int width, int height, bool withGifsicle, bool jjn, bool whole) {
    const std::string stem = "/tmp/lumigrab_opt_" + std::to_string(getpid());
    const std::string raw = stem + "_raw.gif", ours = stem + "_ours.gif", theirs = stem + "_gifsicle.gif";

    // As the program records: each frame compacted as it comes (or, with --whole, the
    // recording compacted as a whole at its end).
    gif::TGIFImage image(RecordingReduction(jjn));
    gif::TRecordingCompactor compactor(image);
    testpictures::LcdRecording recording(width, height);
    const double empty = CurrentMiB();
    ResetPeak();
    double whileRecording = 0;
    for (int i = 0; i < frames; ++i) {
        gfx::Bitmap grab = recording.Next();
        gif::AddCapturedFrame(image, grab, false, 100);
        if (whole) continue;
        const double start = CpuSeconds();
        compactor.FrameAdded();
        whileRecording += CpuSeconds() - start;
    }
    const double before = CurrentMiB();

    const double wall0 = WallSeconds(), cpu0 = CpuSeconds();
    if (whole)
        gif::CompactRecording(image);
    else
        compactor.Finish();
    const double cpu1 = CpuSeconds();
    gif::TGIFImage shown;
    shown.GifCopy(std::move(image));
    const double cpu2 = CpuSeconds();
    gif::TGIFRenderer renderer(shown, gfx::kWhite);
    renderer.Seek(0);
    const double cpu3 = CpuSeconds();
    shown.SaveToFile(ours);
    const double cpu4 = CpuSeconds(), wall4 = WallSeconds();
    const double peak = PeakMiB();
    const auto ourSize = fs::file_size(ours);

    const double total = whileRecording + cpu4 - cpu0;
    std::printf("%5d frames %3dx%-3d%s  compact %6.3f s (while recording %6.3f, at the end %6.3f)  copy %6.3f s  "
                "first picture %6.3f s  write %6.3f s  total %8.5f s (end wall %6.3f)  frames left %5d  memory "
                "%6.1f MiB recorded (%.3f bytes per recorded pixel), peak %6.1f MiB  file %8ju bytes",
                frames, width, height, jjn ? " JJN" : "", whileRecording + cpu1 - cpu0, whileRecording, cpu1 - cpu0,
                cpu2 - cpu1, cpu3 - cpu2, cpu4 - cpu3, total, wall4 - wall0, shown.Images().Count(), before,
                BytesPerPixel(before - empty, frames, width, height), peak, std::uintmax_t(ourSize));
    if (withGifsicle) {
        // The same frames, uncompacted, for gifsicle.
        {
            gif::TGIFImage uncompacted(RecordingReduction(jjn));
            testpictures::LcdRecording again(width, height);
            for (int i = 0; i < frames; ++i) {
                gfx::Bitmap grab = again.Next();
                gif::AddCapturedFrame(uncompacted, grab, false, 100);
            }
            uncompacted.SaveToFile(raw);
        }
        const double g0 = ChildrenCpuSeconds(), w0 = WallSeconds();
        const std::string command = "gifsicle -O3 " + raw + " -o " + theirs;
        const int status = std::system(command.c_str());
        const double gifsicleCpu = ChildrenCpuSeconds() - g0, gifsicleWall = WallSeconds() - w0;
        if (status != 0) {
            std::printf("\n  gifsicle failed (%d)\n", status);
        } else {
            const auto theirSize = fs::file_size(theirs);
            std::printf("\n      gifsicle -O3: %6.3f s (wall %6.3f), file %8ju bytes (raw %ju)  ->  time ratio %.2f, "
                        "size ratio %.3f",
                        gifsicleCpu, gifsicleWall, std::uintmax_t(theirSize), std::uintmax_t(fs::file_size(raw)),
                        total / gifsicleCpu, double(ourSize) / double(theirSize));
        }
    }
    std::printf("\n");
    if (!std::getenv("LUMIGRAB_KEEP_BENCH_FILES"))
        for (const std::string& f : {raw, ours, theirs}) fs::remove(f);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto has = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
    const bool withGifsicle = !has("--no-gifsicle"), jjn = has("--jjn"), whole = has("--whole");
    if (args.size() >= 4 && args[0] == "--one")
        return RunOne(std::stoi(args[1]), std::stoi(args[2]), std::stoi(args[3]), withGifsicle, jjn, whole);

    const bool quick = has("--quick");
    std::printf("Compact (one table, TrimBorders, MaskUnchanged: frame by frame while recording, the rest at the end;\n"
                "--whole: all at the end) + copy for the view + its first picture + write, CPU time of all the\n"
                "process's threads; memory recorded: private resident memory once the frames are in, and what the\n"
                "recording added per pixel;\n"
                "gifsicle -O3 on the same frames written uncompacted, CPU time of the child.\n");
    std::fflush(stdout);
    const int counts[] = {100, 1000, 3000};
    const int sizes[][2] = {{96, 64}, {488, 264}};
    for (const auto& size : sizes)
        for (int frames : counts) {
            if (quick && frames > 100) continue;
            const std::string command = std::string(argv[0]) + " --one " + std::to_string(frames) + " " +
                                        std::to_string(size[0]) + " " + std::to_string(size[1]) +
                                        (withGifsicle ? "" : " --no-gifsicle") + (jjn ? " --jjn" : "") +
                                        (whole ? " --whole" : "");
            std::fflush(stdout);
            if (std::system(command.c_str()) != 0) return 1;
        }
    return 0;
}
