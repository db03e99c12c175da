#include "FFTRoutines.h"

#include <fftw3.h>

#include <array>
#include <cstddef>
#include <cstring>

namespace {

constexpr long kMaxLog2Size = 31;

// One size's plan and the buffer it runs on. FFTW's in-place real-to-complex
// layout needs N + 2 floats, more than a caller's row holds, so rows are copied
// through this buffer rather than transformed where they lie.
struct SizeTables {
    fftwf_plan plan = nullptr;
    float* work = nullptr;
};

// Rows are transformed out of place, into the N + 2 floats after the row's
// own N + 2: FFTW's estimated out-of-place plans of the measuring sizes run
// a quarter faster than its in-place ones.
std::ptrdiff_t OutputOffset(std::ptrdiff_t n) { return n + 2; }

// Never released: sizes recur all the time and there are at most 32 of them.
std::array<SizeTables, kMaxLog2Size + 1> gSizeTables;

SizeTables MakeTables(std::ptrdiff_t n) {
    float* work = static_cast<float*>(fftwf_malloc(sizeof(float) * 2 * (n + 2)));
    if (!work) return {};
    // The 64-bit interface, because N = 2^31 does not fit FFTW's int sizes.
    // FFTW_ESTIMATE plans without touching the buffer and takes no measurable time.
    const fftwf_iodim64 dim{n, 1, 1};
    fftwf_plan plan =
        fftwf_plan_guru64_dft_r2c(1, &dim, 0, nullptr, work, reinterpret_cast<fftwf_complex*>(work + OutputOffset(n)),
                                  FFTW_ESTIMATE);
    if (!plan) {
        fftwf_free(work);
        return {};
    }
    return {plan, work};
}

// FFTW leaves X[k] at work[2k], work[2k + 1] for k = 0..N/2. The imaginary parts
// of X[0] and X[N/2] are zero, so the packed layout only moves X[N/2] into slot 1.
void TransformRow(const SizeTables& tables, float* row, std::size_t n) {
    std::memcpy(tables.work, row, n * sizeof(float));
    fftwf_execute(tables.plan);
    const float* out = tables.work + OutputOffset(std::ptrdiff_t(n));
    row[0] = out[0];
    if (n < 2) return;
    row[1] = out[n];
    std::memcpy(row + 2, out + 2, (n - 2) * sizeof(float));
}

}  // namespace

long fftInit(long M) {
    if (M < 0 || M > kMaxLog2Size) return 1;
    SizeTables& tables = gSizeTables[M];
    if (tables.plan) return 0;
    tables = MakeTables(std::ptrdiff_t{1} << M);
    return tables.plan ? 0 : 2;
}

void rffts(float* data, long M, long Rows) {
    if (fftInit(M) != 0) return;
    const std::size_t n = std::size_t{1} << M;
    for (long row = 0; row < Rows; ++row, data += n) TransformRow(gSizeTables[M], data, n);
}

float* newRowBuffer(long M) {
    if (M < 0 || M > kMaxLog2Size) return nullptr;
    return static_cast<float*>(fftwf_malloc(sizeof(float) * 2 * ((std::size_t{1} << M) + 2)));
}

void deleteRowBuffer(float* buffer) { fftwf_free(buffer); }

// FFTW's aligned allocation matches the alignment of the planning buffer, as
// running a plan on other arrays requires.
void rfftRow(float* buffer, long M) {
    if (M < 0 || M > kMaxLog2Size || !gSizeTables[M].plan) return;
    const std::ptrdiff_t n = std::ptrdiff_t{1} << M;
    float* out = buffer + OutputOffset(n);
    fftwf_execute_dft_r2c(gSizeTables[M].plan, buffer, reinterpret_cast<fftwf_complex*>(out));
    std::memcpy(buffer, out, sizeof(float) * std::size_t(n + 2));
}
