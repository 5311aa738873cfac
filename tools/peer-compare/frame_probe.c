// Preloaded into a program under test (LD_PRELOAD) to count the frames it shows, note when the
// first frame with visible content was shown, and snapshot CPU time and peak memory. It wraps
// SDL_GL_SwapWindow (SDL loads the GL libraries itself, so their swap calls cannot be wrapped
// from outside) and, for programs without SDL, glXSwapBuffers and eglSwapBuffers.
//   FRAME_PROBE_OUT  file that receives "frames cpu_s maxrss_kb first_visible_unix_s" lines
//   FRAME_PROBE_W/H  size of the region read back to look for the first visible frame
//   FRAME_PROBE_SHOT, FRAME_PROBE_SHOT_AT  a PPM of that region at that frame, to check what ran
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

typedef void (*ReadPixelsFn)(int, int, int, int, unsigned, unsigned, void*);
#define GL_RGBA 0x1908
#define GL_UNSIGNED_BYTE 0x1401

static long frames = 0;
static double firstVisible = 0;
static unsigned char* pixels = 0;

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void Snapshot(void) {
    const char* out = getenv("FRAME_PROBE_OUT");
    if (!out) return;
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    const double cpu = (double)ru.ru_utime.tv_sec + (double)ru.ru_utime.tv_usec * 1e-6 +
                       (double)ru.ru_stime.tv_sec + (double)ru.ru_stime.tv_usec * 1e-6;
    FILE* f = fopen(out, "w");
    if (!f) return;
    fprintf(f, "%ld %.4f %ld %.4f\n", frames, cpu, ru.ru_maxrss, firstVisible);
    fclose(f);
}

// Looks at the back buffer before it is shown, until one frame has a pixel that is not near black.
static void CheckVisible(void) {
    if (firstVisible > 0) return;
    const int w = getenv("FRAME_PROBE_W") ? atoi(getenv("FRAME_PROBE_W")) : 540;
    const int h = getenv("FRAME_PROBE_H") ? atoi(getenv("FRAME_PROBE_H")) : 960;
    ReadPixelsFn readPixels = (ReadPixelsFn)dlsym(RTLD_DEFAULT, "glReadPixels");
    if (!readPixels || w <= 0 || h <= 0) return;
    if (!pixels) pixels = malloc((size_t)w * (size_t)h * 4);
    if (!pixels) return;
    readPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    for (long i = 0; i < (long)w * h * 4; i += 4)
        if (pixels[i] > 24 || pixels[i + 1] > 24 || pixels[i + 2] > 24) {
            firstVisible = Now();
            return;
        }
}

static void Shot(void) {
    const char* path = getenv("FRAME_PROBE_SHOT");
    const char* at = getenv("FRAME_PROBE_SHOT_AT");
    if (!path || !at || frames != atol(at)) return;
    const int w = getenv("FRAME_PROBE_W") ? atoi(getenv("FRAME_PROBE_W")) : 540;
    const int h = getenv("FRAME_PROBE_H") ? atoi(getenv("FRAME_PROBE_H")) : 960;
    ReadPixelsFn readPixels = (ReadPixelsFn)dlsym(RTLD_DEFAULT, "glReadPixels");
    unsigned char* img = malloc((size_t)w * (size_t)h * 4);
    FILE* f = fopen(path, "wb");
    if (readPixels && img && f) {
        readPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img);
        fprintf(f, "P6 %d %d 255\n", w, h);
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x) fwrite(img + ((size_t)y * w + x) * 4, 1, 3, f);
    }
    if (f) fclose(f);
    free(img);
}

static void Shown(void) {
    CheckVisible();
    Shot();
    ++frames;
    if (frames % 30 == 0 || frames < 4) Snapshot();
}

__attribute__((destructor)) static void Done(void) { Snapshot(); }

void glXSwapBuffers(void* dpy, unsigned long drawable) {
    static void (*real)(void*, unsigned long) = 0;
    if (!real) real = (void (*)(void*, unsigned long))dlsym(RTLD_NEXT, "glXSwapBuffers");
    Shown();
    real(dpy, drawable);
}

unsigned eglSwapBuffers(void* dpy, void* surface) {
    static unsigned (*real)(void*, void*) = 0;
    if (!real) real = (unsigned (*)(void*, void*))dlsym(RTLD_NEXT, "eglSwapBuffers");
    Shown();
    return real(dpy, surface);
}

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*) = 0;
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    Shown();
    real(window);
}
