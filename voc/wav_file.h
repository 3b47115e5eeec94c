// A WAV file of 32-bit float samples (WAVE_FORMAT_IEEE_FLOAT, with the
// fact chunk a non-PCM format carries), written to a temporary file beside
// its destination and renamed over it only once it is whole, so a failed
// write leaves no file behind and no file it would have replaced harmed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace voc {

class WavWriter {
  public:
    // Opens the temporary file beside `path`; failed() says whether it could.
    WavWriter(std::string path, int rate_hz, int channels);
    ~WavWriter();  // a writer not committed removes its temporary file
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends interleaved frames; false (with error()) when it cannot.
    bool write(std::span<const float> interleaved);
    // Completes the header and puts the file in place; false on failure.
    bool commit();
    // Removes the temporary file now (also safe from a signal's aftermath).
    void abandon();

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    std::uint64_t frames() const { return frames_; }

  private:
    bool fail(const std::string& what);

    std::string path_;
    std::string temp_path_;
    std::FILE* file_ = nullptr;
    int rate_hz_;
    int channels_;
    std::uint64_t frames_ = 0;
    std::string error_;
};

}  // namespace voc
