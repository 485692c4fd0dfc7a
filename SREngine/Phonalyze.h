/* Phonalyze: the syllable recognizer's C interface.
 *
 * Load the library, VREInit once with a configuration file, then run
 * VREPhonalyze (a wave file) or VREPhonalyzeSample (16-bit samples) and read
 * the recognised syllables with VREGetNumResult and VREGetResult; VREDestroy
 * at the end. VREAbort may come from a second thread during a run.
 *
 * Plain C calling convention. The Windows build exported these names
 * decorated as noted beside each.
 */
#ifndef PHONALYZE_H
#define PHONALYZE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(PHONALYZE_BUILD)
#define PHONALYZE_API __attribute__((visibility("default")))
#else
#define PHONALYZE_API
#endif

#define VRE_ERR_NO_ACOUSTIC_MODEL (-1000)
#define VRE_ERR_PHONEME_SET (-1001)
#define VRE_ERR_GENONE (-1002)
#define VRE_ERR_STATE (-1003)
#define VRE_ERR_TRIPHONE (-1004)
#define VRE_ERR_NO_LEXICON (-1005)
#define VRE_ERR_NO_TREE_LEXICON (-1006)
#define VRE_ERR_WAVE (-1007)
#define VRE_ERR_NO_RESULT (-1008)
#define VRE_ERR_NOT_INITIALIZED (-1009)
#define VRE_ERR_BAD_SYLLABLE_ID (-1010)

/* Most records one run stores. */
#define VRE_MAX_RESULTS 65535

/* One recognised syllable, 6 bytes, little-endian. Frames are the front
 * end's output frames. */
#pragma pack(push, 1)
typedef struct SyllableResult {
    int16_t syllableId; /* lexicon index; its spelling from VREGetSyl */
    int16_t startFrame; /* first frame */
    int16_t endFrame;   /* last frame */
} SyllableResult;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(SyllableResult) == 6, "SyllableResult is 6 bytes");
#else
_Static_assert(sizeof(SyllableResult) == 6, "SyllableResult is 6 bytes");
#endif

/* 0, or -1000 .. -1006. Destroys a previous recognizer first. */
PHONALYZE_API int VREInit(const char* configPath);               /* _VREInit@4 */
/* 0. Recorded results stay readable. */
PHONALYZE_API int VREDestroy(void);                              /* _VREDestroy@0 */
/* Stops the recognition under way, at whatever step it is (the copy of the
 * wave, its measurement, the wait for speech, the search), and returns once
 * it has ended: that run gives -1008 and stores no records. With none under
 * way it changes nothing. 0, or -1009. */
PHONALYZE_API int VREAbort(void);                                /* _VREAbort@0 */
/* Stored record count (> 0), or -1007, -1008, -1009. A wave whose channels,
 * sample rate or sample width differ from the configuration's (mono, and
 * WaveAudio.SampleRate, WaveAudio.BitsPerSample) is refused with -1007, as
 * is one in the extensible format, a RIFX one, one without a format or data
 * chunk or with its data first, and one without samples; each refusal writes
 * a line on standard error that names the file and why. */
PHONALYZE_API int VREPhonalyze(const char* wavePath);            /* _VREPhonalyze@4 */
/* As VREPhonalyze, on samples in the configured format. */
PHONALYZE_API int VREPhonalyzeSample(const int16_t* samples, int count); /* _VREPhonalyzeSample@8 */
PHONALYZE_API int VREGetNumResult(void);                         /* _VREGetNumResult@0 */
/* Copies min(stored, max) records; 0 for a negative max. */
PHONALYZE_API int VREGetResult(SyllableResult* buffer, int max); /* _VREGetResult@8 */
/* Number of lexicon syllables n, or -1009; n is "<s>", n + 1 "</s>". */
PHONALYZE_API int VREGetNumTotalSyl(void);                       /* _VREGetNumTotalSyl@0 */
/* The spelling of id (low 16 bits) into text, which must hold the longest
 * spelling; 0, -1010 or -1009. */
PHONALYZE_API int VREGetSyl(unsigned int id, char* text);        /* _VREGetSyl@8 */

#ifdef __cplusplus
}
#endif

#endif
