#!/usr/bin/env bash
# Makes the sounds the table client ships with: the six table effects with sox and every spoken line (tile
# names, calls, wins, phrases) with espeak-ng's Mandarin voice, four male and four female voices.
#
#   tools/make-sounds.sh <common folder>
#
# writes <common>/music/*.wav and <common>/zorb/*.wav, the folders the client finds beside its game folder
# ("<game>/../common/music/" and "<game>/../common/zorb/"). Everything is made here from nothing but these two
# programs; a file an operator puts in the game folder's own sound folders takes the place of one of these.
set -euo pipefail

out=${1:?usage: make-sounds.sh <common folder>}
music="$out/music"
zorb="$out/zorb"
mkdir -p "$music" "$zorb"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Every file is 16-bit mono at 16000 Hz: enough for speech and clicks, and small.
fmt=(-r 16000 -b 16 -c 1)

# --- Table effects ---------------------------------------------------------------------------------------

# A tile put down on the table: a short wooden knock.
sox -V1 -n "${fmt[@]}" "$music/dapai.wav" synth 0.09 pinknoise lowpass 1800 highpass 300 \
  fade q 0.003 0.09 0.08 gain -n -3
# A tile taken from the wall: a lighter, higher click.
sox -V1 -n "${fmt[@]}" "$music/qupai.wav" synth 0.05 pinknoise highpass 1500 fade q 0.002 0.05 0.045 gain -n -6
# The wall being built: tiles rustling and knocking for about a second.
sox -V1 -n "${fmt[@]}" "$music/xipai.wav" synth 1.1 brownnoise tremolo 13 90 highpass 200 lowpass 3000 \
  fade t 0.05 1.1 0.3 gain -n -4
# Dice thrown: four knocks, each a little quieter and sooner after the last.
for i in 0 1 2 3; do
  sox -V1 -n "${fmt[@]}" "$tmp/die$i.wav" synth 0.05 pinknoise lowpass 2500 fade q 0.002 0.05 0.045 \
    gain -n -$((3 + 3 * i)) pad 0 0.0$((9 - 2 * i))
done
sox -V1 "$tmp"/die0.wav "$tmp"/die1.wav "$tmp"/die2.wav "$tmp"/die3.wav "$music/zhise.wav"
# A countdown second: a short bell.
sox -V1 -n "${fmt[@]}" "$music/tishi.wav" synth 0.18 sine 1320 fade q 0.005 0.18 0.15 gain -n -6
# The table music, looped while the player waits: a calm pentatonic phrase on a plucked string.
notes=(E4 G4 A4 C5 A4 G4 E4 D4 E4 G4 D4 C4)
for i in "${!notes[@]}"; do
  sox -V1 -n "${fmt[@]}" "$tmp/note$i.wav" synth 0.42 pluck "${notes[$i]}" fade q 0.005 0.42 0.2 gain -n -12
done
sox -V1 $(for i in "${!notes[@]}"; do echo "$tmp/note$i.wav"; done) "$music/majiang.wav" pad 0 0.4

# --- Spoken lines --------------------------------------------------------------------------------------------

# The line codes the client plays, with what is said. Suit numbers of tile names: 1 honours, 2 bamboo,
# 8 characters, 4 dots.
lines=()
honours=(东风 南风 西风 北风 红中 发财 白板)
ranks=(一 二 三 四 五 六 七 八 九)
for r in 1 2 3 4 5 6 7; do lines+=("1$r=${honours[$((r - 1))]}"); done
for r in 1 2 3 4 5 6 7 8 9; do
  lines+=("2$r=${ranks[$((r - 1))]}条" "8$r=${ranks[$((r - 1))]}万" "4$r=${ranks[$((r - 1))]}筒")
done
lines+=(00=独暴 01=上台 02=碰 03=杠 06=暗杠 09=胡了 34=拉庄 35=再拉一下 36=庄踹 37=铲 38=混子杠)
for n in 2 3 4 5 6 7 8; do lines+=("01$n=上${ranks[$((n - 1))]}台"); done
# Win announcements: how the hand was won, then what it holds.
patterns=("" 门清 对对胡 门清对对胡 清一色 杠上开花 清一色对对胡 清一色杠上开花 混一色 混一色杠上开花
  混一色对对胡 七对 豪华七对)
for i in "${!patterns[@]}"; do
  suffix=$([ "$i" -eq 0 ] && echo "" || printf '%02d' "$i")
  lines+=("09$suffix=胡了 ${patterns[$i]}" "10$suffix=自摸 ${patterns[$i]}")
done
lines+=(0001=独暴胡了 0002=独暴胡了 门清)
# The quick phrases of the second list, spoken as "a" and their number.
phrases=(大家好，很高兴见到各位 快点吧，我等得花儿都谢了 不要走，决战到天亮 你的牌打得太好了
  又断线了，网络怎么这么差 和你合作真是太愉快了 我们交个朋友吧 不好意思，我要走了)
for i in "${!phrases[@]}"; do lines+=("a$((i + 1))=${phrases[$i]}"); done

# The voices: "v" + voice set "27" + tone + sex + voice kind. Men (sex 1, kind 3) and women (sex 0, kind 2)
# each have four tones, told apart by pitch.
voices=(
  "27101 3 +m3 32" "27201 3 +m3 42" "27301 3 +m1 36" "27401 3 +m1 48"
  "27100 2 +f3 62" "27200 2 +f3 72" "27300 2 +f1 66" "27400 2 +f1 78"
)
# Two at a time: the build machine may have no more cores than that to spare.
for v in "${voices[@]}"; do
  read -r prefix kind variant pitch <<<"$v"
  for line in "${lines[@]}"; do
    printf '%s|%s|%s|%s\n' "$zorb/v$prefix$kind${line%%=*}.wav" "$variant" "$pitch" "${line#*=}"
  done
done | xargs -d '\n' -n 1 -P "${QIMBO_SOUND_JOBS:-2}" bash -c \
  'IFS="|" read -r file variant pitch words <<<"$1"
   espeak-ng -v "cmn$variant" -p "$pitch" -s 165 --stdout "$words" |
     sox -V1 -t wav - -r 16000 -b 16 -c 1 "$file" silence 1 0.01 -50d reverse silence 1 0.01 -50d reverse pad 0.02 0.05' _
