/* The item component's library: <game folder>/plugin/tools/libPropDll.so. It exports one C function,
 * QimboPropDll, that returns its table of operations. Plain C, so a component may be written in any language.
 *
 * Texts are UTF-8 and end with a NUL. Every pointer a component hands back (texts, arrays, pictures) belongs
 * to it and must stay valid until its next call of the same operation. Pictures are encoded image files (PNG
 * or GIF bytes). Booleans are 0 or 1. */
#ifndef QIMBO_PLATFORM_PROP_DLL_ABI_H
#define QIMBO_PLATFORM_PROP_DLL_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QIMBO_PROP_ABI_VERSION 1u
#define QIMBO_PROP_ENTRY "QimboPropDll"

typedef struct {
  const int32_t* data;
  uint32_t count;
} QimboInts;
typedef struct {
  const int16_t* data;
  uint32_t count;
} QimboShorts;
typedef struct {
  const uint8_t* data;
  uint32_t count;
} QimboBytes;
typedef struct {
  const double* data;
  uint32_t count;
} QimboDoubles;
typedef struct {
  const char* const* data;
  uint32_t count;
} QimboTexts;

/* GetBaoInfo: design pixels of the table. */
typedef struct {
  QimboInts placeX;      /* x of the chest places 0..n (n = the extra chest pictures, at most 14) */
  QimboInts placeY;      /* y of the chest places */
  QimboInts arrival;     /* where an opened chest goes: x of positions 0-3, then their y */
  QimboInts anchors;     /* where chests open (x, y), then the result label's anchor (x, y) */
  QimboShorts animation; /* [0] count-up interval in ms, [1] its steps */
  QimboBytes closedChest;
  QimboInts closedSize; /* width, height */
  QimboBytes openedChest;
  QimboInts openedSize; /* width, height */
} QimboChestInfo;

/* GetSendBuff: one request, kinds 0-5. */
typedef struct {
  QimboBytes picture;
  const char* text;
  QimboBytes bytes; /* kind 2: one 272-byte frame for the server */
  int32_t kind;
  QimboInts rect;  /* kind 1: width, height, left, top */
  QimboInts style; /* kind 1: interval ms, ticks, font size, colour 0xRRGGBB, alignment */
} QimboRequest;

/* GetScoreInfo: arrays by table position 0-3. */
typedef struct {
  QimboTexts lines; /* score board result text, pieces separated by "|" */
  QimboDoubles coins;
  QimboTexts names;
  QimboTexts prizes; /* prize texts, lines separated by "|" */
} QimboScoreInfo;

typedef struct {
  const char* nickname;
  const char* accountName;
  int32_t seat;     /* seat bit 1, 2, 4 or 8 */
  int32_t position; /* table position, 0 the player */
  int32_t hasCredit;
  int32_t sex;
  const char* title;
  const char* avatarCode;
} QimboUser;

typedef struct QimboPropTable {
  uint32_t abiVersion; /* QIMBO_PROP_ABI_VERSION */
  uint32_t size;       /* sizeof(QimboPropTable) */
  int32_t (*Initdll)(const char* playerName, const char* loginKey, int32_t sizeMode, int32_t itemGameId);
  int32_t (*GetBaoInfo)(QimboChestInfo* out);
  int32_t (*CheckSendBuff)(void);
  void (*GetSendBuff)(QimboRequest* out);
  void (*Rec_MSG)(uint8_t* frame); /* 272 bytes */
  int32_t (*GetScoreInfo)(QimboScoreInfo* out);
  void (*ShowGif)(int32_t which, int32_t visible);
  void (*InitShowNext)(int32_t handStarting);
  void (*InitShowEnd)(void);
  int32_t (*SetUserinfo)(const QimboUser* user);
  void (*ClearUser)(int32_t position);
  void (*rec_state)(int32_t kind, int32_t state, int32_t position); /* position -1: none given */
  void (*Ainit)(const char* tableFile);
  void (*setbankstate)(int32_t state);
  void (*SetKeyDown)(int32_t key);
  void (*FixBuffPos)(void);
  void (*UpdataMyProp)(int32_t flag);
  void (*InitExit)(int32_t how);
} QimboPropTable;

typedef const QimboPropTable* (*QimboPropEntry)(void);

#ifdef __cplusplus
}
#endif

#endif
