# Intune Remediations, detection: compliant when kestravac reads a pause of
# feature and quality updates as set (status --json: controls.pause.until),
# also one whose 35 days are over: like the Settings app, this profile pauses
# once and does not keep a machine from updates for good; a pause that ran
# its course is paused again only after it is removed (`kestravac resume`).
# Runs as SYSTEM, in 32-bit or 64-bit PowerShell. Exit 0: compliant; exit 1:
# not compliant, the remediation runs. When Group Policy or an MDM policy
# sets other values, a remediation would be undone at the next policy
# refresh: that is reported as compliant, with the owner, and not remediated
# again and again. The days of the pause are remediate-pause.ps1's.
$kestravac = @(${env:ProgramFiles(x86)}, $env:ProgramFiles) |
    Where-Object { $_ } |
    ForEach-Object { Join-Path $_ 'Kestrava\kestravac.exe' } |
    Where-Object { Test-Path -LiteralPath $_ } |
    Select-Object -First 1
if (-not $kestravac) {
    Write-Output 'Not compliant: kestravac.exe is not installed (the Kestrava MSI installs it).'
    exit 1
}

$json = & $kestravac status --json | Out-String
if ($LASTEXITCODE -ne 0) {
    Write-Output "Not compliant: kestravac status ended with exit code ${LASTEXITCODE}."
    exit 1
}
$status = $json | ConvertFrom-Json
$until = $status.controls.pause.until
if ($null -ne $until) {
    $expired = @($status.notes | Where-Object { $_.code -eq 'pause-expired' })
    if ($expired.Count -gt 0) {
        Write-Output "Compliant: the pause ended on $until; not paused again until it is removed (kestravac resume)."
    } else {
        Write-Output "Compliant: updates paused until $until."
    }
    exit 0
}
$owners = @($status.notes |
    Where-Object { $_.code -eq 'policy-source-conflict' } |
    ForEach-Object { $_.text })
if ($owners.Count -gt 0) {
    $text = "Compliant, but owned by Group Policy or MDM: $($owners -join ' ')"
    Write-Output $text.Substring(0, [Math]::Min($text.Length, 2000))
    exit 0
}
Write-Output 'Not compliant: updates are not paused.'
exit 1
