#!/usr/bin/env bash
# Makes a small exported package for trying the player and for tests:
#
#   tools/make_demo_package.sh OUTPUT_DIR [--quick]
#
# The package holds a .qvplayer marker and three recording events:
#   BWC21_20150611_Unit1    a flat event (videos directly in the event folder,
#                           one .ts video that lists before the .mp4 videos)
#   CAR07_20150614_141500   camera folders one level deeper (Cameras/1, Cameras/2)
#   CAR12_20150612_093000   camera folders 1 and 2
# Every video is H.264 with a moving test picture, stereo AAC with a 440 Hz
# tone on the left and an 880 Hz tone on the right channel, and (in .mp4) a
# text subtitle track. Every event has a metadata XML naming its microphones
# and a .qvva audit log. All content is fixed, so tests can rely on it. The
# package's checksum list, manifest-sha256.txt, names every file's SHA-256.
#
# --quick makes 2-second videos (for tests); the default is 5 seconds.
#
# OUTPUT_DIR is created. If it already holds a package made by this script it
# is rebuilt from nothing; any other non-empty folder is left alone and the
# script fails. Nothing is written outside OUTPUT_DIR except a private
# temporary folder that is removed on exit.
set -euo pipefail

readonly kOwnMarker=".qvv-demo-package"
readonly kOwnMarkerText="made by tools/make_demo_package.sh; the whole folder is rebuilt on the next run"
readonly kExitUsage=64

program_name=${0##*/}

fail() {
    printf '%s: error: %s\n' "$program_name" "$*" >&2
    exit 1
}

usage() {
    printf 'usage: %s OUTPUT_DIR [--quick]\n' "$program_name" >&2
    exit "$kExitUsage"
}

# ---------------------------------------------------------------------------
# Arguments

output_dir=""
seconds=5
for argument in "$@"; do
    case $argument in
    --quick) seconds=2 ;;
    -h | --help)
        printf 'usage: %s OUTPUT_DIR [--quick]\n' "$program_name"
        exit 0
        ;;
    -*) usage ;;
    *)
        [[ -z $output_dir ]] || usage
        output_dir=$argument
        ;;
    esac
done
[[ -n $output_dir ]] || usage

command -v ffmpeg >/dev/null 2>&1 ||
    fail "ffmpeg was not found; install the Debian package ffmpeg"
encoders=$(ffmpeg -hide_banner -nostdin -encoders 2>/dev/null) || encoders=""
[[ $encoders == *" libx264 "* && $encoders == *" mov_text "* ]] ||
    fail "this ffmpeg lacks the libx264 or mov_text encoder; install the Debian package ffmpeg"

# ---------------------------------------------------------------------------
# Output folder: only an empty folder or one of our own packages is touched.

if [[ -e $output_dir || -L $output_dir ]]; then
    [[ -d $output_dir ]] || fail "'$output_dir' exists and is not a folder"
    if [[ -f $output_dir/$kOwnMarker ]]; then
        # Our own package: empty it. Below the folder itself find follows no
        # symbolic link, and rm removes a link, never what it points to.
        find -H "$output_dir" -mindepth 1 -maxdepth 1 -exec rm -rf -- {} +
    elif [[ -n $(find -H "$output_dir" -mindepth 1 -maxdepth 1 -print -quit) ]]; then
        fail "'$output_dir' is not empty and was not made by this script; choose another folder"
    fi
else
    mkdir -p -- "$output_dir"
fi
# Written first, so that a run that stops half-way can still be rebuilt.
printf '%s\n' "$kOwnMarkerText" >"$output_dir/$kOwnMarker"

work_dir=$(mktemp -d "${TMPDIR:-/tmp}/qvv-demo.XXXXXXXX")
finished=0
on_exit() {
    rm -rf -- "$work_dir"
    if [[ $finished -eq 0 ]]; then
        printf '%s: the package in %s is incomplete; run the script again\n' \
            "$program_name" "$output_dir" >&2
    fi
}
trap on_exit EXIT

# ---------------------------------------------------------------------------
# Helpers

# Escapes text for an XML attribute value or element content.
xml_escape() {
    local text=$1
    text=${text//&/&amp;}
    text=${text//</&lt;}
    text=${text//>/&gt;}
    text=${text//\"/&quot;}
    printf '%s' "$text"
}

# Prints milliseconds as an SRT time stamp (hh:mm:ss,mmm).
srt_time() {
    local ms=$1
    printf '%02d:%02d:%02d,%03d' $((ms / 3600000)) $((ms / 60000 % 60)) \
        $((ms / 1000 % 60)) $((ms % 1000))
}

# make_video FILE HUE CUE... : encodes one video of $seconds seconds into FILE.
# HUE turns the test picture's colours so the cameras look different. The cues
# become the subtitle track (split evenly over the video); a .ts file carries
# no subtitle track, since a transport stream cannot hold timed text.
make_video() {
    local target=$1 hue=$2
    shift 2
    local name=${target##*/}
    local extension=${name##*.}
    local temporary="$work_dir/$name"
    local -a inputs=(
        -f lavfi -i "testsrc2=size=320x240:rate=12:duration=$seconds"
        -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$seconds"
        -f lavfi -i "sine=frequency=880:sample_rate=44100:duration=$seconds"
    )
    local -a maps=(-map "[v]" -map "[a]")
    local -a container=()

    if [[ $extension == mp4 ]]; then
        local srt="$work_dir/${name%.*}.srt"
        (($# > 0)) || fail "make_video: no subtitle cues for $name"
        local index=0 span=$((seconds * 1000 / $#))
        : >"$srt"
        for cue in "$@"; do
            printf '%d\n%s --> %s\n%s\n\n' $((index + 1)) \
                "$(srt_time $((index * span)))" \
                "$(srt_time $(((index + 1) * span - 1)))" "$cue" >>"$srt"
            index=$((index + 1))
        done
        inputs+=(-i "$srt")
        maps+=(-map 3:s -c:s mov_text -metadata:s:s:0 language=eng)
        container=(-movflags +faststart)
    fi

    ffmpeg -nostdin -hide_banner -loglevel error -y \
        "${inputs[@]}" \
        -filter_complex "[0:v]hue=h=$hue,format=yuv420p[v];[1:a][2:a]amerge=inputs=2[a]" \
        "${maps[@]}" \
        -c:v libx264 -preset veryfast -crf 30 -g 12 -pix_fmt yuv420p \
        -c:a aac -b:a 64k -ac 2 \
        -map_metadata -1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
        "${container[@]}" -t "$seconds" "$temporary" ||
        fail "ffmpeg could not make $name"
    mv -- "$temporary" "$target"
}

# write_metadata FILE EVENT LEFT1 RIGHT1 LEFT2 RIGHT2 : the microphone names
# of streams 1 and 2.
write_metadata() {
    local file=$1 event=$2
    {
        printf '<?xml version="1.0" encoding="UTF-8"?>\n'
        printf '<recordingMetadata event="%s" exportedBy="demo">\n' "$(xml_escape "$event")"
        printf '  <streams>\n'
        printf '    <stream num="1" camera="Front" audio-left="%s" audio-right="%s"/>\n' \
            "$(xml_escape "$3")" "$(xml_escape "$4")"
        printf '    <stream num="2" camera="Rear" audio-left="%s" audio-right="%s"/>\n' \
            "$(xml_escape "$5")" "$(xml_escape "$6")"
        printf '  </streams>\n'
        printf '</recordingMetadata>\n'
    } >"$file"
}

# Users of the audit logs: id|display name.
declare -A user_names=(
    [u1001]="Alex Moreno"
    [u1002]="Jordan Pike"
    [u1003]="Sam Okafor"
    [u1004]="Riley Chen"
    [u1005]="Zoë Lindqvist"
    [u2001]="Taylor Brooks"
    [sys]="System"
    [-]="N/A"
)

readonly long_detail="Modified the retention category from Traffic Stop (90 days) to Evidence - Felony (indefinite) after the case number 2015-0612-0417 was linked to this recording event; the previous category, its expiry date and the name of the supervisor who approved the change are kept in the case file, and the owning officer was notified by e-mail."

# The entries of every audit log, in file order:
#   action|type|event suffix ('!' = no event attribute)|seconds after the
#   recording|fraction ('' = none)|user|second user|detail ('' = no content)
# The seconds place entries on later days; the groups are not in time order in
# the file, so the player's sorting shows.
readonly audit_template='ImportRE|RecordingEvent|IMP-001|7200||u1001|-|Imported from the in-car unit over the depot wireless link.
REViewUser|User|IMP-001|9000|.500|u1002|-|Viewed camera 1 during the shift review.
ExportRE|RecordingEvent|IMP-001|93600||u1003|u2001|Exported to DVD for the prosecutor &amp; the defence.
ExportRE|RecordingEvent|IMP-001|90000|.250|u1003|-|Exported to the evidence share.
BulkImport|System|BLK-005|3600||sys|-|Bulk import of 14 recording events from the depot server.
Created|System|BLK-005|3601||sys|-|Recording event created.
Uploaded|System|BLK-005|3605|.987|sys|-|Uploaded to the central store.
CloudUploaded|System|BLK-005|3900||sys|-|Uploaded to the off-site archive.
Modification|RecordingEvent|MOD-201|10800||u1004|-|Set the case number to 2015-0612-0417.
ExportRE|RecordingEvent|EXP-002|172800||u1001|u1004|Exported a copy for the internal review board.
Downloaded|RecordingEvent|EXP-002|176400|.125|u1004|-|Downloaded the export package.
Forwarded|RecordingEvent|EXP-002|180000||u1004|u2001|Forwarded the download link to the review board secretary.
REViewUser|User|EXP-002|176500||u1004|-|Viewed both cameras before the review.
ArchiveRE|System|ARC-003|2592000||sys|-|Moved to near-line storage after 30 days without access.
RecoverRE|RecordingEvent|ARC-003|2678400||u1002|-|Recovered from near-line storage for the court date.
Modification|RecordingEvent|MOD-202|2682000|.750|u1005|u1002|'"$long_detail"'
DeleteRE|RecordingEvent|DEL-004|5184000||u1003|-|Marked for deletion: retention expired.
RestoreRE|RecordingEvent|DEL-004|5187600||u1005|u1003|Restored: the recording is under a legal hold.
Shared|RecordingEvent|SHR-006|259200||u1001|u2001|Shared with the prosecutor'"'"'s office for seven days.
Unshared|System|SHR-006|864000||sys|u2001|Share expired.
REViewUser|User|SHR-006|262800||u2001|-|Viewed by the prosecutor through the share.
Transcoded|System|TRN-007|345600||sys|-|Transcoded to a transport stream with burnt-in captions.
Concatenated|System|TRN-007|345700||sys|-|Joined the two camera recordings side by side.
Edited|RecordingEvent|TRN-007|349200|.5|u1004|-|Blurred the faces of two bystanders.
Modification|RecordingEvent|MOD-203|349300||u1004|-|Added the note: redacted copy made for release.
Enabled|User|ACC-008|432000||u1005|u1002|Enabled the account of the second viewer.
Disabled|User|ACC-008|604800||u1005|u1002|Disabled the account of the second viewer.
Lockout|User|ACC-008|518400||sys|u1003|Account locked after five failed sign-ins.
PasswordReset|User|ACC-008|518700||u1005|u1003|Password reset by the administrator.
Logout|User|!|521000||u1003|-|Signed out.
Played|RecordingEvent|PLY-009|7300||u1002|-|Played camera 2 from 09:31:10.
Started|System|PLY-009|7260||sys|-|
Annotated|RecordingEvent|PLY-009|7400||u1002|-|Added a bookmark at 09:31:42 (action unknown to older players).
General|System|PLY-009|7500||sys|-|Player version check passed.
REViewUser|User|REV-101|950400||u1001|-|Viewed after the share expired.
REViewUser|User|REV-102|951000|.999|u1005|u1001|Viewed together with the supervisor.
Modification|RecordingEvent|MOD-204|955000||u1005|-|Changed the retention category back to Evidence - Felony.'

# write_audit_log FILE RECORDING_ID EVENT_PREFIX RECORDED_AT
# RECORDED_AT is the recording's start, "YYYY-MM-DD hh:mm:ss" in UTC.
write_audit_log() {
    local file=$1 recording_id=$2 prefix=$3 recorded_at=$4
    local base
    base=$(TZ=UTC0 date -d "$recorded_at" +%s) || fail "bad time $recorded_at"
    local action type event offset fraction user user2 detail stamp
    {
        printf '<?xml version="1.0" encoding="UTF-8"?>\n'
        printf '<qvva recordingEventID="%s" version="1">\n' "$(xml_escape "$recording_id")"
        while IFS='|' read -r action type event offset fraction user user2 detail; do
            stamp=$(TZ=UTC0 printf '%(%Y-%m-%dT%H:%M:%S)T' $((base + offset)))
            printf '  <entry reid="%s" action="%s" type="%s"' \
                "$(xml_escape "$recording_id")" "$action" "$type"
            if [[ $event != '!' ]]; then
                printf ' event="%s"' "$(xml_escape "$prefix-$event")"
            fi
            printf ' dateTime="%s%sZ" user="%s" userName="%s" user2="%s" user2Name="%s"' \
                "$stamp" "$fraction" "$user" "$(xml_escape "${user_names[$user]}")" \
                "$user2" "$(xml_escape "${user_names[$user2]}")"
            if [[ -z $detail ]]; then
                printf '/>\n'
            else
                # The detail is written as it stands: the template holds
                # ready-made XML text (one entity reference included).
                printf '>%s</entry>\n' "$detail"
            fi
        done <<<"$audit_template"
        printf '</qvva>\n'
    } >"$file"
}

# make_event_videos FOLDER PREFIX STAMP CAMERA HUE COUNT [EXTENSIONS...]
# Makes COUNT videos named PREFIX_STAMP_nnnn; EXTENSIONS gives each video's
# extension in turn (mp4 when absent).
make_event_videos() {
    local folder=$1 prefix=$2 stamp=$3 camera=$4 hue=$5 count=$6
    shift 6
    local -a extensions=("$@")
    local number extension name
    mkdir -p -- "$folder"
    for ((number = 1; number <= count; number++)); do
        extension=${extensions[number - 1]:-mp4}
        name=$(printf '%s_%s_%04d.%s' "$prefix" "$stamp" "$number" "$extension")
        make_video "$folder/$name" "$hue" \
            "$prefix $camera - clip $number of $count" \
            "Recorded ${stamp:0:4}-${stamp:4:2}-${stamp:6:2} ${stamp:8:2}:${stamp:10:2}:${stamp:12:2} UTC" \
            "Left: 440 Hz tone, right: 880 Hz tone"
    done
}

# ---------------------------------------------------------------------------
# The package

# A flat event: the videos lie in the event folder itself. The third video is
# a .ts file, which lists before every .mp4 video whatever its name.
event="$output_dir/BWC21_20150611_Unit1"
make_event_videos "$event" BWC21 20150611154500 "Body camera" 0 3 mp4 mp4 ts
write_metadata "$event/metadata.xml" BWC21_20150611_Unit1 \
    "Officer Mic" "Partner Mic" "Cabin Mic" "Rear Seat Mic"
write_audit_log "$event/BWC21_20150611_Unit1.qvva" RE-BWC21-20150611-154500 BWC21 \
    "2015-06-11 15:45:00"

# Camera folders 1 and 2 directly in the event folder.
event="$output_dir/CAR12_20150612_093000"
for camera in 1 2; do
    make_event_videos "$event/$camera" CAR12 20150612093000 "Camera $camera" \
        $(((camera - 1) * 120)) 2
    write_metadata "$event/$camera/metadata.xml" CAR12_20150612_093000 \
        "Officer Mic" "Cabin Mic" "Partner Mic" "Rear Seat Mic"
done
write_audit_log "$event/CAR12_20150612_093000.qvva" RE-CAR12-20150612-093000 CAR12 \
    "2015-06-12 09:30:00"

# Camera folders one level deeper, below a folder that holds no video.
event="$output_dir/CAR07_20150614_141500"
for camera in 1 2; do
    make_event_videos "$event/Cameras/$camera" CAR07 20150614141500 "Camera $camera" \
        $((180 + (camera - 1) * 90)) 2
    write_metadata "$event/Cameras/$camera/metadata.xml" CAR07_20150614_141500 \
        "Driver Mic" "Dashboard Mic" "Passenger Mic" "Rear Seat Mic"
done
write_audit_log "$event/CAR07_20150614_141500.qvva" RE-CAR07-20150614-141500 CAR07 \
    "2015-06-14 14:15:00"

printf '# Quorvin Player package: open this file to play the recordings in this folder.\n' \
    >"$output_dir/demo.qvplayer"

# The package's checksum list, in the form the common checksum tools write and
# check: every file of the package by its path inside it, except the list
# itself and this script's rebuild marker.
(
    cd -- "$output_dir"
    find . -type f ! -path ./manifest-sha256.txt ! -path "./$kOwnMarker" -printf '%P\0' |
        LC_ALL=C sort -z | xargs -0 sha256sum --
) >"$work_dir/manifest-sha256.txt"
mv -- "$work_dir/manifest-sha256.txt" "$output_dir/manifest-sha256.txt"

finished=1
printf '%s: demo package made in %s\n' "$program_name" "$output_dir"
