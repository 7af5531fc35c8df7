#!/bin/bash
# Test machines have no sound card: a null ALSA default lets sound calls succeed.
set -euo pipefail
if [ ! -f "$HOME/.asoundrc" ]; then
  cat > "$HOME/.asoundrc" <<'ASOUND'
pcm.!default { type null }
ctl.!default { type hw card 0 }
ASOUND
fi
