// The real-input forward transform the spectrum code is written against,
// computed by FFTW in single precision. Sizes are given as M = log2 N.
#pragma once

// Prepares transforms of N = 2^M points. The work for each size is done once,
// on the first call for that size, and kept until the process ends; later calls
// for the same size return at once. Returns 0 on success, 1 if M lies outside
// 0..31, 2 if memory ran out.
long fftInit(long M);

// Transforms Rows consecutive rows of N = 2^M floats in place. Each row x[0..N-1]
// is replaced by its unnormalised transform X[k] = sum x[n] e^(-2 pi i k n / N),
// packed into the same N floats:
//   slot 0          X[0] (real)
//   slot 1          X[N/2] (real)
//   slots 2k, 2k+1  real and imaginary part of X[k], k = 1..N/2-1
// A size not yet prepared is prepared on the spot; if that fails, the data is left
// as it was. Not safe to call from more than one thread.
void rffts(float* data, long M, long Rows);

// For transforms on several threads at once. A row buffer holds N + 2 floats,
// and as many again of scratch for the transform's output: rfftRow transforms
// its first N and leaves X[k] unpacked at buffer[2k], buffer[2k + 1] for
// k = 0..N/2, by the same plan as rffts, so the values are the same to the
// bit. fftInit(M) must have returned 0, on one thread, before the first
// rfftRow of that size; rfftRow may then run on many threads at once, each on
// its own buffer.
float* newRowBuffer(long M);  // nullptr when memory ran out or M is out of range
void deleteRowBuffer(float* buffer);
void rfftRow(float* buffer, long M);
