# Sourced by the CLI tests. private_app CLI FOLDER: copies the program with the data it reads
# (placeholders, styles) into FOLDER, an application folder of its own, so a test's settings or
# queue file never touches the build tree's; prints the copy's path.
private_app() {
    mkdir -p "$2"
    cp "$1" "$(dirname "$1")"/*.jpg "$2/"
    cp -r "$(dirname "$1")/HTML" "$2/"
    echo "$2/$(basename "$1")"
}
