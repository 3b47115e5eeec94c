// One paint of the main window on the Qt painter at 3840 x 2160, with the
// largest voice an image holds (65,503 samples): the whole WM_PAINT (erase,
// buttons, graph, lines) and the view's part alone.  Offscreen; the window
// is never shown by Qt's event loop while timing, only painted by the
// program.  A bare fill of an image of that size is the reference.  With
// --checksum it instead prints a hash of the painted client
// area at a few sizes, to check that a change to the painter keeps every
// pixel.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QPushButton>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/main_window.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/module.h"
#include "platform/qt_host.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "view/waveform.h"
#include "voice/voice_image.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160, kSamples = 65503;

// The main window without a driver, and a voice image of a swept tone.
void OpenVoice() {
    HINSTANCE instance = platform::load_module(ProgramResources());
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WNDPROC;
    wc.hInstance = instance;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = szClassName;
    RegisterClass(&wc);
    platform::set_win_flags(0);  // creation loads no driver in real mode
    CreateWindow(szClassName, "Corvane", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, 0, 0, instance,
                 nullptr);
    platform::set_win_flags(WF_PMODE | WF_CPU386 | WF_ENHANCED);
    ShowWindow(hWnd, SW_SHOWNORMAL);
    platform::client_resized(hWnd, kWidth, kHeight);

    std::vector<unsigned char> image(26);
    std::memcpy(image.data(), "Creative Voice File\x1A", 20);
    image[20] = 26, image[22] = 0x0A, image[23] = 0x01, image[24] = 0x29, image[25] = 0x11;
    const long length = kSamples + 2;
    for (unsigned char b : {1, int(length & 0xFF), int(length >> 8 & 0xFF), int(length >> 16), 131, 0})
        image.push_back(b);
    for (int k = 0; k < kSamples; ++k)
        image.push_back(static_cast<unsigned char>(128 + 120 * std::sin(k * (0.01 + k * 1e-6))));
    image.push_back(0);

    bVocFile = 1;
    lFileLength = static_cast<LONG>(image.size());
    dwDosMemoryData = GlobalDosAlloc(static_cast<DWORD>(image.size()));
    wDataSelector = LOWORD(dwDosMemoryData);
    hDosMemoryData = LockSegment(wDataSelector);
    lpVoiceData = MAKELP<char>(wDataSelector, 0);
    _fmemcpy(lpVoiceData, image.data(), image.size());
    SetPointers();
    bDataFileLoaded = 1;
    std::strcpy(szFileName, "SWEEP.VOC");
    // The paint measures the window: xsize, ysize, xchar and ychar.
    InvalidateRect(hWnd, nullptr, TRUE);
    UpdateWindow(hWnd);
}

void BM_WholePaint(benchmark::State& state) {
    for (auto _ : state) {
        InvalidateRect(hWnd, nullptr, TRUE);
        UpdateWindow(hWnd);
    }
    RECT client;
    GetClientRect(hWnd, &client);
    state.counters["width"] = client.right;
    state.counters["height"] = client.bottom;
}
BENCHMARK(BM_WholePaint)->Unit(benchmark::kMillisecond);

void BM_ViewOnly(benchmark::State& state) {
    if (xsize != kWidth || ysize != kHeight) state.SkipWithError("the paint did not measure the window");
    for (auto _ : state) {
        HDC hdc = GetDC(hWnd);
        PaintWaveform(hdc);
        ReleaseDC(hWnd, hdc);
    }
}
BENCHMARK(BM_ViewOnly)->Unit(benchmark::kMillisecond);

// The reference: a bare fill of an image of the same size, the least a
// paint of the whole window writes.
void BM_BareFill(benchmark::State& state) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BareFill)->Unit(benchmark::kMillisecond);

// The client area is the widget the buttons stand in; it is sized by hand
// because no event loop runs, then painted and grabbed whole.
int PrintChecksums() {
    QWidget* client = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* button = qobject_cast<QPushButton*>(widget)) client = button->parentWidget();
    if (!client) return 1;
    const QSize sizes[] = {{3840, 2160}, {1920, 1080}, {1023, 767}, {640, 480}, {301, 200}};
    for (QSize size : sizes) {
        client->resize(size);
        platform::client_resized(hWnd, size.width(), size.height());
        InvalidateRect(hWnd, nullptr, TRUE);
        UpdateWindow(hWnd);
        const QImage image = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (int y = 0; y < image.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                        image.width() * 4));
        std::printf("%dx%d %s\n", image.width(), image.height(), hash.result().toHex().constData());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path runtime =
        std::filesystem::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    platform::QtHost host("waveform_paint");
    OpenVoice();
    if (argc > 1 && std::strcmp(argv[1], "--checksum") == 0) {
        const int status = PrintChecksums();
        std::filesystem::remove_all(runtime);
        return status;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(runtime);
    return 0;
}
