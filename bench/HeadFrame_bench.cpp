// One frame of the default head as the player draws it (background quad,
// model, blended overlay), neutral and mid-speech, at 256 x 256 and 640 x 480,
// through each processor path of the software device, and in the same run the
// identical scene through Mesa's single-threaded llvmpipe (OSMesa with
// LP_NUM_THREADS=0): the same SoftHeadRenderer drives a device that turns each
// call into its GL 1.1 equivalent (nearest sampling with repeat, replace
// texturing, the depth test, source-alpha blending of the overlay).
//
// Rows are BM_HeadFrame/<pose>/<width>x<height>/<path>, each drawing its
// frames alternately with llvmpipe's; after the run a table gives ours /
// llvmpipe per path and size, the host's path marked.
//
// The default head comes from the staged program folder: the folder named by
// PV_PROGRAM_FOLDER, else ../PuppetVoice beside this program's folder (the
// Release tree of scripts/run.sh).
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CpuPath.h"
#include "FaceModel.h"
#include "FaceModelFiles.h"
#include "FapScheduler.h"
#include "FapTables.h"
#include "HeadFrame.h"
#include "ShowPackage.h"
#include "SoftHeadRenderer.h"
#include "TextureImage.h"
#include "Vec3f.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace {

struct FrameSize {
    int width, height;
};

const FrameSize kSizes[] = {{256, 256}, {640, 480}};

struct Path {
    CpuPath path;
    const char* name;
};

const Path kPaths[] = {{CPU_PATH_GENERIC, "generic"}, {CPU_PATH_P3, "P3"}, {CPU_PATH_P4, "P4"}};

// The viseme of the open "A:" at full weight stands for a frame in the middle
// of speech: the mouth open, teeth and cavity showing.
constexpr int32_t kOpenViseme = 10;
const char* const kPoses[] = {"neutral", "speech"};

std::string StagedFolder() {
    if (const char* folder = std::getenv("PV_PROGRAM_FOLDER")) {
        return folder;
    }
    char exe[4096] = {};
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/')) + "/../PuppetVoice";
}

// The default project's head in the default model, with its pictures in the
// slots, posed neutral or mid-speech.
class DefaultHead {
public:
    bool Load() {
        const std::string stage = StagedFolder();
        ShowPackage project;
        if (project.ReadProject((stage + "/Default/Male.pvx").c_str(), READ_PROJECT_ALL) != 1) {
            return false;
        }
        model_.reset(LoadTextFaceModel((stage + "/Models/MaleHead.pvm").c_str()));
        if (!model_ ||
            ReadBinaryFaceModel(model_.get(), Element(project, ELEM_MESH).c_str(), 0, 0, 0) !=
                model_.get() ||
            model_->SaveVertices(1) != 1) {
            return false;
        }
        char background[kMaxPath] = {};
        project.FindBackgroundPath(background, sizeof background, "studio");
        TextureImage face(Element(project, ELEM_FACE_TEXTURE).c_str(), 0);
        TextureImage mask(Element(project, ELEM_FACE_MASK).c_str(), 1);
        face.MergeMask(mask);
        return SetSlot(face, kTextureSlotFace) &&
               SetSlot(TextureImage(Element(project, ELEM_TOP_TEETH).c_str(), 0),
                       kTextureSlotTopTeeth) &&
               SetSlot(TextureImage(Element(project, ELEM_BOTTOM_TEETH).c_str(), 0),
                       kTextureSlotBottomTeeth) &&
               SetSlot(TextureImage(background, 0), kTextureSlotBackground);
    }

    FaceModel* Model() { return model_.get(); }

    void Pose(const std::string& pose) {
        FapScheduler scheduler(kBuiltInFapTables);
        const int32_t* row = scheduler.GetTable(kVisemeTableBase + kOpenViseme);
        for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
            model_->SetFap(fap, pose == "speech" && fap >= 2 ? row[fap] : 0);
        }
        model_->ApplyFaps();
    }

private:
    static std::string Element(const ShowPackage& project, int32_t slot) {
        char path[kMaxPath] = {};
        project.GetElementPath(path, sizeof path, slot, 0);
        return path;
    }

    bool SetSlot(const TextureImage& image, TextureSlot slot) {
        int32_t w = 0, h = 0;
        image.GetSize(w, h);
        return image.IsLoaded() && model_->SetTexture(image.GetPixels(), w, h, slot) == 1;
    }

    std::unique_ptr<FaceModel> model_;
};

// The software device's calls as the head renderer makes them, each passed to
// the current GL context as its GL 1.1 equivalent.
class GlDevice final : public SoftDevice {
public:
    GlDevice() {
        glDisable(GL_DITHER);
        glShadeModel(GL_FLAT);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    void ClearColor(double r, double g, double b, double a) override {
        glClearColor(float(r), float(g), float(b), float(a));
    }
    void Enable(int capability) override { Switch(capability, true); }
    void Disable(int capability) override { Switch(capability, false); }
    void Viewport(int x, int y, int width, int height) override {
        viewport_[0] = x, viewport_[1] = y, viewport_[2] = width, viewport_[3] = height;
        glViewport(x, y, width, height);
    }
    void GetIntegerv(int name, int32_t* out) override {
        if (name == SD_GET_VIEWPORT && out != nullptr) {
            for (int i = 0; i < 4; ++i) {
                out[i] = viewport_[i];
            }
        }
    }
    void GenTextures(int n, uint32_t* ids) override {
        glGenTextures(n, reinterpret_cast<GLuint*>(ids));
    }
    void DeleteTextures(int n, const uint32_t* ids) override {
        glDeleteTextures(n, reinterpret_cast<const GLuint*>(ids));
    }
    void BindTexture(int, uint32_t id) override { glBindTexture(GL_TEXTURE_2D, id); }
    void TexImage2D(int, int, int, int width, int height, int, int, int,
                    const void* pixels) override {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels);
    }
    void Clear(uint32_t mask) override {
        glClear(((mask & SD_COLOR_BUFFER_BIT) ? GL_COLOR_BUFFER_BIT : 0) |
                ((mask & SD_DEPTH_BUFFER_BIT) ? GL_DEPTH_BUFFER_BIT : 0));
    }
    void MatrixMode(int mode) override {
        glMatrixMode(mode == SD_PROJECTION ? GL_PROJECTION : GL_MODELVIEW);
    }
    void LoadIdentity() override { glLoadIdentity(); }
    void Translated(double x, double y, double z) override { glTranslated(x, y, z); }
    void Rotated(double angle, double x, double y, double z) override { glRotated(angle, x, y, z); }
    // The device's own look-at: rows side, up and minus the view direction.
    void LookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY,
                double centreZ, double upX, double upY, double upZ) override {
        const Vec3f eye{float(eyeX), float(eyeY), float(eyeZ)};
        const Vec3f f = Normalize(Vec3f(float(centreX), float(centreY), float(centreZ)) - eye);
        const Vec3f s = Normalize(Cross(f, Normalize(Vec3f(float(upX), float(upY), float(upZ)))));
        const Vec3f u = Cross(s, f);
        const float m[16] = {s.x, u.x, -f.x, 0, s.y, u.y, -f.y, 0, s.z, u.z, -f.z, 0, 0, 0, 0, 1};
        glMultMatrixf(m);
        glTranslated(-eyeX, -eyeY, -eyeZ);
    }
    void Color3ub(uint8_t r, uint8_t g, uint8_t b) override { glColor3ub(r, g, b); }
    void TexCoord2d(double s, double t) override { glTexCoord2d(s, t); }
    void Begin(int) override { glBegin(GL_TRIANGLES); }
    void Normal3fv(const float* v) override { glNormal3fv(v); }
    void Vertex3fv(const float* v) override { glVertex3fv(v); }
    void End() override { glEnd(); }
    void Finish() override { glFinish(); }
    void ReadPixels(int x, int y, int width, int height, int, int, void* out) override {
        glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out);
    }
    void Ortho(double left, double right, double bottom, double top, double zNear,
               double zFar) override {
        glOrtho(left, right, bottom, top, zNear, zFar);
    }

private:
    static void Switch(int capability, bool on) {
        const GLenum cap = capability == SD_DEPTH_TEST   ? GL_DEPTH_TEST
                           : capability == SD_BLEND      ? GL_BLEND
                           : capability == SD_TEXTURE_2D ? GL_TEXTURE_2D
                                                         : 0;
        if (cap != 0) {
            on ? glEnable(cap) : glDisable(cap);
        }
    }

    int32_t viewport_[4] = {0, 0, 0, 0};
};

// A Mesa context drawing into its own BGRA buffer with a 24-bit depth buffer.
class MesaContext {
public:
    explicit MesaContext(FrameSize size) : pixels_(size_t(size.width) * size.height) {
        context_ = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
        ready_ =
            context_ != nullptr &&
            OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, size.width, size.height);
    }
    ~MesaContext() {
        if (context_ != nullptr) {
            OSMesaDestroyContext(context_);
        }
    }
    bool Ready() const { return ready_; }

private:
    OSMesaContext context_ = nullptr;
    std::vector<uint32_t> pixels_;
    bool ready_ = false;
};

// Set up as every creator of a renderer does, drawing into the caller's
// frame as the player's picture and the decompressor's output do.
void SetUpRenderer(SoftHeadRenderer& renderer, FrameSize size, std::vector<uint32_t>& frame) {
    renderer.SetPerspective(0);
    renderer.SetSquareOrtho(0);
    renderer.ResetCamera();
    renderer.SetViewport(size.width, size.height, frame.data());
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The share of pixels where two frames differ by more than a few levels in
// some colour channel.
double DifferPercent(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int64_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > 8) {
                ++differ;
                break;
            }
        }
    }
    return 100.0 * double(differ) / double(a.size());
}

// Each iteration draws one frame through the path's device and one through
// llvmpipe, each timed on this thread's processor clock: under the load of
// other programs both meet the same conditions, and time spent waiting for
// the processor counts for neither. The row's time is ours; its counters are
// llvmpipe's time and the ratio.
void BM_HeadFrame(benchmark::State& state, const std::string& pose, FrameSize size, int path) {
    DefaultHead head;
    if (!head.Load()) {
        state.SkipWithError("the default head is not staged (see PV_PROGRAM_FOLDER)");
        return;
    }
    head.Pose(pose);
    MesaContext mesa(size);
    if (!mesa.Ready()) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    std::vector<uint32_t> frame(size_t(size.width) * size.height);
    std::vector<uint32_t> mesaFrame(frame.size());
    SoftHeadRenderer ours(head.Model(), path);
    SetUpRenderer(ours, size, frame);
    SoftHeadRenderer reference(head.Model(), std::make_unique<GlDevice>());
    SetUpRenderer(reference, size, mesaFrame);
    for (int warm = 0; warm < 3; ++warm) {
        DrawHeadFrame(ours);
        DrawHeadFrame(reference);
    }
    double oursSeconds = 0.0;
    double mesaSeconds = 0.0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        DrawHeadFrame(ours);
        const double between = ThreadSeconds();
        DrawHeadFrame(reference);
        const double end = ThreadSeconds();
        state.SetIterationTime(between - start);
        oursSeconds += between - start;
        mesaSeconds += end - between;
    }
    state.counters["llvmpipe_ms"] = 1e3 * mesaSeconds / double(state.iterations());
    state.counters["ratio"] = oursSeconds / mesaSeconds;
    // That it is the same picture: edges, texel seams and the half-pixel
    // sampling offset make the few pixels that differ.
    reference.ReadFrame(mesaFrame.data());
    state.counters["differ%"] = DifferPercent(frame, mesaFrame);
}

std::string RowName(const std::string& pose, FrameSize size, const std::string& path) {
    return "BM_HeadFrame/" + pose + "/" + std::to_string(size.width) + "x" +
           std::to_string(size.height) + "/" + path;
}

void RegisterAll() {
    for (const char* pose : kPoses) {
        for (const FrameSize& size : kSizes) {
            for (const Path& path : kPaths) {
                benchmark::RegisterBenchmark(RowName(pose, size, path.name).c_str(), BM_HeadFrame,
                                             std::string(pose), size, int(path.path))
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

// Keeps each row's times and ratio (the median when repetitions are asked
// for) while printing as usual.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) {
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) {
                continue;
            }
            std::string name = run.run_name.str();
            const std::string manual = "/manual_time";
            if (name.size() > manual.size() &&
                name.compare(name.size() - manual.size(), manual.size(), manual) == 0) {
                name.resize(name.size() - manual.size());
            }
            Row& row = rows_[name];
            if (median || !row.median) {
                auto counter = [&run](const char* name) {
                    auto found = run.counters.find(name);
                    return found == run.counters.end() ? 0.0 : double(found->second);
                };
                row = {run.GetAdjustedRealTime(), counter("llvmpipe_ms"), counter("ratio"), median};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        const CpuPath host = DetectCpuPath();
        std::printf("\nours / llvmpipe (single thread), ms per frame; * the host's path\n");
        std::printf("%-8s %-8s %-9s %9s %9s %7s\n", "pose", "size", "path", "ours", "llvmpipe",
                    "ratio");
        for (const char* pose : kPoses) {
            for (const FrameSize& size : kSizes) {
                for (const Path& path : kPaths) {
                    auto row = rows_.find(RowName(pose, size, path.name));
                    if (row == rows_.end()) {
                        continue;
                    }
                    const std::string sizeName =
                        std::to_string(size.width) + "x" + std::to_string(size.height);
                    std::printf("%-8s %-8s %-7s%-2s %9.3f %9.3f %7.3f\n", pose, sizeName.c_str(),
                                path.name, path.path == host ? " *" : "", row->second.ours,
                                row->second.llvmpipe, row->second.ratio);
                }
            }
        }
    }

private:
    struct Row {
        double ours = 0.0;
        double llvmpipe = 0.0;
        double ratio = 0.0;
        bool median = false;
    };
    std::map<std::string, Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
    // Read when Mesa makes its screen: one rasterizer thread, the caller's.
    setenv("LP_NUM_THREADS", "0", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RegisterAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
