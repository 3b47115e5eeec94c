// The fixture of the voice file tests: the program's main window as a
// probe that answers the Save command, the file name dialog scripted as the
// user works it, and the Open command's part around the loader.
#pragma once

#include <dirent.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/reset.h"
#include "platform/dialog_input.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/module.h"
#include "platform/host.h"
#include "resources/dialog_templates.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "test_support.h"
#include "voice/voice_file.h"
#include "voice/voice_image.h"

namespace voice_file_test {

using Bytes = std::vector<unsigned char>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A VOC file: the standard header (version 1.10), then the blocks.
inline Bytes VocFile(const Bytes& blocks) {
    Bytes file(26);
    std::memcpy(file.data(), "Creative Voice File\x1A", 20);
    file[20] = 26;
    file[22] = 0x0A, file[23] = 0x01;
    file[24] = 0x29, file[25] = 0x11;
    return file + blocks;
}

inline Bytes Block(BYTE type, const Bytes& data) {
    std::size_t length = data.size();
    Bytes block = {type, static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                   static_cast<unsigned char>(length >> 16)};
    return block + data;
}

inline Bytes VoiceBlock(BYTE tc, BYTE packing, const Bytes& samples) { return Block(1, Bytes{tc, packing} + samples); }

// Samples that differ from their neighbours, so a shift or a lost byte shows.
inline Bytes Samples(std::size_t count, unsigned seed = 1) {
    Bytes samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<unsigned char>((i * 37 + seed * 11) % 251 + 2);
    return samples;
}

// Open file descriptors of this process: a failed load must close its file.
inline int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir)) ++count;
        ::closedir(dir);
    }
    return count;
}

// What the main window's probe does with the Save command New sends.
enum class SaveAnswer { Saves, Fails, Cancels };

class VoiceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dos::reset();
        dos::throw_on_fault();
        platform::reset_windows();
        ResetSharedState();
        current_ = this;
        root = std::filesystem::canonical(dir.path()).string() + "/";
        hInst = platform::load_module(ProgramResources());
        WNDCLASS wc;
        wc.lpfnWndProc = MainWindowProbe;
        wc.lpszClassName = "VoiceFileProbe";
        ASSERT_TRUE(RegisterClass(&wc));
        hWnd = CreateWindow("VoiceFileProbe", "Corvane", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, hInst,
                            nullptr);
        ASSERT_NE(hWnd, 0);
    }
    void TearDown() override {
        if (dwDosMemoryData && dos::lock_count(wDataSelector) > 0) UnlockSegment(hDosMemoryData);
        dos::reset();
        platform::reset_windows();
        ResetSharedState();
        current_ = nullptr;
    }

    // The user picks the file type and types the name in the file name
    // dialog, then presses Enter.
    void ChooseInDialog(const std::string& name, bool voc) {
        host.on_dialog("OPENFILE", [this, name, voc](HWND dialog) {
            ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, voc ? IDC_VOCFILE : IDC_SNDFILE)));
            host.then([dialog, name] {
                ASSERT_TRUE(platform::type_text(GetDlgItem(dialog, IDC_FILENAME), name));
                ASSERT_TRUE(platform::press_key(GetDlgItem(dialog, IDC_FILENAME), platform::DialogKey::Enter));
            });
        });
    }
    // The Open command's part: the loader, SetPointers, and the flags of an
    // opened file.  1 when the image is loaded.
    int Open(const std::string& name, bool voc) {
        ChooseInDialog(name, voc);
        if (!ReadVoiceData() || !SetPointers()) return 0;
        bDataFileLoaded = 1;
        bDataSaved = 1;
        std::strcpy(szLastFile, szFileName);
        return 1;
    }
    // Save As without its dialog: the name and type it would choose, then
    // the writer.
    int SaveAs(const std::string& name, bool voc) {
        std::strcpy(szFilePath, root.c_str());
        std::strcpy(szFileName, name.c_str());
        bVocFile = voc ? 1 : 0;
        return WriteVoiceData();
    }
    // The image's bytes.
    Bytes Image(WORD from, std::size_t count) const {
        Bytes bytes(count);
        if (count) _fmemcpy(bytes.data(), MAKELP<char>(wDataSelector, from), count);
        return bytes;
    }
    void ExpectBox(std::size_t index, const std::string& text, const char* caption, UINT flags) const {
        ASSERT_LT(index, host.message_boxes().size()) << "no message box " << index << ", expected \"" << text << '"';
        const platform::ShownMessageBox& box = host.message_boxes()[index];
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, caption) << text;
        EXPECT_EQ(box.flags, flags) << text;
        EXPECT_EQ(box.owner, hWnd) << text;
    }
    // Happens once, when the file name dialog has ended: its owner is
    // enabled again before the loader goes on.
    void WhenDialogEnds(std::function<void()> action) { after_dialog_ = std::move(action); }

    // The main window: records the commands it is sent and answers Save as
    // the test says; hears when a dialog it owned has ended.
    static LRESULT MainWindowProbe(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        VoiceFiles* self = current_;
        if (message == WM_COMMAND && self) {
            self->commands.push_back(wParam);
            EXPECT_EQ(lParam, 0);
            if (wParam == IDM_SAVE) {
                switch (self->save_answer) {
                    case SaveAnswer::Saves:
                    case SaveAnswer::Fails: bCancel = WriteVoiceData() ? 0 : 1; break;
                    case SaveAnswer::Cancels: bCancel = 1; break;
                }
            }
            return 0;
        }
        if (message == WM_ENABLE && wParam && self && self->after_dialog_) {
            auto action = std::move(self->after_dialog_);
            self->after_dialog_ = nullptr;
            action();
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }

    corvane_test::TempDir dir;
    std::string root;  // the temporary directory, with a separator at its end
    platform::HeadlessHost host;
    std::vector<WPARAM> commands;  // WM_COMMANDs the main window received
    SaveAnswer save_answer = SaveAnswer::Saves;

private:
    std::function<void()> after_dialog_;
    static inline VoiceFiles* current_ = nullptr;
};

}  // namespace voice_file_test
