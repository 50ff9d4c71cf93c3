# Intune Remediations, remediation: feature and quality updates paused, as
# `kestravac pause` writes it (Windows pauses 35 days from the start date;
# kestravac writes the date that ends the pause after the days below). Runs
# as SYSTEM, in 32-bit or 64-bit PowerShell. Exit 0: done. Exit code 7 of
# kestravac (the change was made, but Group Policy or an MDM policy sets
# other values and will put its own back) is reported as done but owned by
# that policy, not as a failure. Any other code is a failure, with
# kestravac's own words (2: days out of range).
param(
    # The profile. Intune runs the script without arguments: set the days
    # (1 to 35) here before uploading it with detect-pause.ps1.
    [int]$Days = 35
)
$kestravac = @(${env:ProgramFiles(x86)}, $env:ProgramFiles) |
    Where-Object { $_ } |
    ForEach-Object { Join-Path $_ 'Kestrava\kestravac.exe' } |
    Where-Object { Test-Path -LiteralPath $_ } |
    Select-Object -First 1
if (-not $kestravac) {
    Write-Output 'Failed: kestravac.exe is not installed (the Kestrava MSI installs it).'
    exit 1
}

$said = (& $kestravac --wait 120 pause --days "$Days" 2>&1 | Out-String).Trim()
$code = $LASTEXITCODE
$text = switch ($code) {
    0 { "Done: $said" }
    7 { "Done, but owned by Group Policy or MDM, which will put its own values back: $said" }
    default { "Failed (kestravac exit code ${code}): $said" }
}
# Intune keeps the last 2,048 characters of the output.
Write-Output $text.Substring([Math]::Max(0, $text.Length - 2000))
if ($code -eq 0 -or $code -eq 7) { exit 0 }
exit 1
