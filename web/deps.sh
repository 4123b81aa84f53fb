#!/usr/bin/env bash
# Builds the C libraries the web build links (SDL2, FreeType, SDL2_ttf, SDL2_image) for
# WebAssembly from Debian's own source packages, once, into CACHE/prefix (with nlohmann-json's headers).
#   web/deps.sh CACHE
# emscripten's bundled ports would download their sources from outside; Debian's source packages
# are fetched through a private apt configuration kept in CACHE, so the machine's own apt setup is
# neither used for deb-src nor changed.
set -euo pipefail

cache=$(realpath -m "$1")
prefix=$cache/prefix
stamp=$prefix/.complete-1
[[ -f $stamp ]] && exit 0

apt_dir=$cache/apt
src_dir=$cache/src
mkdir -p "$apt_dir"/{lists/partial,archives/partial,cache,parts} "$src_dir"

# deb-src entries for the Debian archives the machine already uses.
sources=$apt_dir/sources.list
: >"$sources"
if [[ -f /etc/apt/sources.list ]]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]\+\(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >>"$sources"
fi
for file in /etc/apt/sources.list.d/*.list; do
  [[ -f $file ]] && sed -n 's/^[[:space:]]*deb[[:space:]]\+\(.*debian.*\)$/deb-src \1/p' "$file" >>"$sources"
done
for file in /etc/apt/sources.list.d/*.sources; do
  [[ -f $file ]] || continue
  # One stanza per paragraph: keep the Debian ones, as source entries.
  awk -v RS= -v ORS='\n\n' '/URIs:[^\n]*debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file" \
    >"$apt_dir/parts/$(basename "$file")"
done
apt_opts=(
  -o Dir::Etc::SourceList="$sources"
  -o Dir::Etc::SourceParts="$apt_dir/parts"
  -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache="$apt_dir/cache"
  -o Dir::Cache::Archives="$apt_dir/archives"
  -o Debug::NoLocking=1
)
((EUID == 0)) && apt_opts+=(-o APT::Sandbox::User=root)

packages=(libsdl2 freetype libsdl2-ttf libsdl2-image)
echo "web: fetching Debian's sources of ${packages[*]}"
apt-get "${apt_opts[@]}" update -qq
(cd "$src_dir" && for p in "${packages[@]}"; do
  compgen -G "${p}_*.dsc" >/dev/null || apt-get "${apt_opts[@]}" source -qq "$p"
done)

# The folder dpkg-source unpacked a source package into: NAME-UPSTREAMVERSION.
unpacked() {
  local dsc version
  dsc=$(compgen -G "$src_dir/${1}_*.dsc" | head -n1)
  version=$(sed -n 's/^Version: \(.*\)$/\1/p' "$dsc" | head -n1)
  version=${version#*:}
  echo "$src_dir/$1-${version%-*}"
}

jobs=$(nproc)
# emcmake_build NAME SOURCE [CMAKE OPTIONS...]
emcmake_build() {
  local name=$1 source=$2
  shift 2
  [[ -f $cache/build/$name.done ]] && return 0
  echo "web: building $name"
  emcmake cmake -S "$source" -B "$cache/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/build-$name.log"
  cmake --build "$cache/build/$name" -j"$jobs" >>"$cache/build-$name.log"
  cmake --install "$cache/build/$name" >>"$cache/build-$name.log"
  touch "$cache/build/$name.done"
}

emcmake_build sdl2 "$(unpacked libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
emcmake_build freetype "$(unpacked freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_ZLIB=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON
emcmake_build sdl2_ttf "$(unpacked libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF
# With stb_image for PNG (and miniz to write them) nothing else is needed; "vendored" keeps its
# CMake package from asking for libpng.
emcmake_build sdl2_image "$(unpacked libsdl2-image)" -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_VENDORED=ON

# nlohmann-json is headers only: the copy Debian installed serves as it is.
mkdir -p "$prefix/include" "$prefix/share/cmake"
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

touch "$stamp"
