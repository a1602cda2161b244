<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>AppRatingPrompt</name>
    <message>
        <source>Tessaly is free.</source>
        <translation>Tessaly est gratuit.</translation>
    </message>
    <message>
        <source>Could you help us in return by rating the app?</source>
        <translation>Pouvez-vous nous aider en retour en notant l&apos;application&#xa0;?</translation>
    </message>
    <message>
        <source>Help Tessaly to get known by rating the app?</source>
        <translation>Aider Tessaly à se faire connaître en notant l&apos;application&#xa0;?</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>Rate in Microsoft Store</source>
        <translation>Noter dans le Microsoft Store</translation>
    </message>
</context>
<context>
    <name>AppUpdateDialog</name>
    <message>
        <source>Downloading new version</source>
        <translation>Téléchargement de la nouvelle version</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Progression du téléchargement</translation>
    </message>
    <message>
        <source>Please update Tessaly</source>
        <translation>Veuillez mettre à jour Tessaly</translation>
    </message>
    <message>
        <source>A new version of Tessaly is available</source>
        <translation>Une nouvelle version de Tessaly est disponible</translation>
    </message>
    <message>
        <source>This is mandatory for security and app quality reasons.</source>
        <translation>Ceci est obligatoire pour des questions de sécurité et de qualité de l&apos;application.</translation>
    </message>
    <message>
        <source>Updating is recommended for all users for security and app quality reasons.</source>
        <translation>Mettre à jour est recommandé à tous les utilisateurs pour des questions de sécurité et de qualité de l&apos;application.</translation>
    </message>
    <message>
        <source>Current version: </source>
        <translation>Version actuelle : </translation>
    </message>
    <message>
        <source>Expected minimum version: </source>
        <translation>Version minimum attendue : </translation>
    </message>
    <message>
        <source>LATER</source>
        <translation>PLUS TARD</translation>
    </message>
    <message>
        <source>UPDATE</source>
        <translation>METTRE À JOUR</translation>
    </message>
    <message>
        <source>Update cancelled, low battery.</source>
        <translation>Mise à jour annulée, batterie faible.</translation>
    </message>
    <message>
        <source>Update cancelled, please turn on your WiFi.</source>
        <translation>Mise à jour annulée, veuillez allumer le WiFi.</translation>
    </message>
    <message>
        <source>The app update has failed.</source>
        <translation>La mise à jour de l&apos;application a échoué</translation>
    </message>
</context>
<context>
    <name>ConnectNewDeviceScreen</name>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Stay</source>
        <translation>Rester</translation>
    </message>
    <message>
        <source>Cancel pairing and quit</source>
        <translation>Annuler l&apos;appairage et quitter</translation>
    </message>
    <message>
        <source>If you quit now, the pairing procedure will be cancelled.</source>
        <translation>Si vous quittez maintenant, la procédure d&apos;appairage sera annulée.</translation>
    </message>
    <message>
        <source>The procedure is not complete</source>
        <translation>La procédure n&apos;est pas terminée</translation>
    </message>
    <message>
        <source>Cannot cancel pairing procedure</source>
        <translation>Impossible d&apos;annuler la procédure d&apos;appairage</translation>
    </message>
    <message>
        <source>Pairing procedure cancelled</source>
        <translation>Appairage annulé</translation>
    </message>
    <message>
        <source>Cannot check pairing status</source>
        <translation>Impossible de vérifier l&apos;état de l&apos;appairage</translation>
    </message>
    <message>
        <source>Connect a new device</source>
        <translation>Connecter un nouvel appareil</translation>
    </message>
    <message>
        <source>Copy or scan this code on your new device from the &quot;Add a vault &gt; Personal &gt; Synchronize&quot; page</source>
        <translation>Copiez ou scannez ce code sur votre nouvel appareil à partir de la page &quot;Ajouter un coffre &gt; Personnel &gt; Synchroniser&quot;</translation>
    </message>
    <message>
        <source>To allow a new device to import your vault, you must generate a synchronization code by clicking the button below.</source>
        <translation>Pour permettre à un nouvel appareil d&apos;importer votre coffre-fort, vous devez générer un code de synchronisation en cliquant sur le bouton ci-dessous.</translation>
    </message>
    <message>
        <source>Generate a device synchronization code</source>
        <translation>Générer un code de synchronisation</translation>
    </message>
</context>
<context>
    <name>CreateMasterPasswordScreen</name>
    <message>
        <source>Choose a master password</source>
        <translation>Choisissez un mot de passe maître</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Suggestions:</source>
        <translation>Suggestions :</translation>
    </message>
    <message>
        <source>Your vault&apos;s password</source>
        <translation>Mot de passe de votre coffre</translation>
    </message>
    <message>
        <source>Repeat password</source>
        <translation>Confirmer le mot de passe</translation>
    </message>
    <message>
        <source>The entered passwords are different</source>
        <translation>Les mots de passe saisis sont différents</translation>
    </message>
    <message>
        <source>I will not forget this password</source>
        <translation>Je n&apos;oublierai pas ce mot de passe</translation>
    </message>
</context>
<context>
    <name>CreateVaultScaffold</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>CreateVaultScreen</name>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Vault setup</source>
        <translation>Configuration d&apos;un coffre-fort</translation>
    </message>
    <message>
        <source>Free of charge and with no registration required, the PERSONAL vault stores your data on your devices.</source>
        <translation>Gratuit et sans inscription, le coffre-fort PERSONNEL stocke vos données sur vos appareils.</translation>
    </message>
    <message>
        <source>You can synchronise your vault on all your devices thanks to an end-to-end encrypted cloud system that is totally inviolable and completely confidential. By design, not even Tessaly employees can decrypt it.</source>
        <translation>Vous pouvez synchroniser votre coffre-fort sur tous vos appareils grâce à un système cloud chiffré de bout en bout, totalement inviolable et parfaitement confidentiel. Par conception, même les employés de Tessaly ne peuvent pas les déchiffrer.</translation>
    </message>
    <message>
        <source>PERSONAL vault</source>
        <translation>Coffre-fort PERSONNEL</translation>
    </message>
    <message>
        <source>New to Tessaly</source>
        <translation>Nouveau sur Tessaly</translation>
    </message>
    <message>
        <source>Create a new virgin vault</source>
        <translation>Créer un nouveau coffre-fort vierge</translation>
    </message>
    <message>
        <source>You can also read our </source>
        <translation>Vous pouvez également lire notre </translation>
    </message>
    <message>
        <source>privacy policy</source>
        <translation>charte données personnelles</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Terminer</translation>
    </message>
    <message>
        <source>Name of your vault</source>
        <translation>Nom de votre coffre-fort</translation>
    </message>
    <message>
        <source>Eg. </source>
        <translation>Ex. </translation>
    </message>
    <message>
        <source>I agree to the </source>
        <translation>J&apos;accepte les </translation>
    </message>
    <message>
        <source>terms and conditions of use</source>
        <translation>conditions générales d&apos;utilisation</translation>
    </message>
    <message>
        <source>Already a Tessaly user</source>
        <translation>Déjà utilisateur de Tessaly</translation>
    </message>
    <message>
        <source>Synchronize my existing vault from another device</source>
        <translation>Synchroniser mon coffre-fort existant depuis un autre appareil</translation>
    </message>
    <message>
        <source>Recover my vault that was backed up at one of my trusted contacts</source>
        <translation>Récupérer mon coffre-fort sauvegardé chez l&apos;un de mes contacts de confiance</translation>
    </message>
    <message>
        <source>Validate</source>
        <translation>Valider</translation>
    </message>
</context>
<context>
    <name>DeviceList</name>
    <message>
        <source> (current)</source>
        <translation> (actuel)</translation>
    </message>
    <message>
        <source>Device actions</source>
        <translation>Actions de l&apos;appareil</translation>
    </message>
    <message>
        <source>Cannot revoke %1</source>
        <translation>Impossible de révoquer %1</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Type new device name</source>
        <translation>Saisissez le nouveau nom de l&apos;appareil</translation>
    </message>
    <message>
        <source>Cannot rename device : %1</source>
        <translation>Impossible de renommer l&apos;appareil : %1</translation>
    </message>
    <message>
        <source>An error occured.</source>
        <translation>Une erreur est survenue</translation>
    </message>
</context>
<context>
    <name>DeviceRevocation</name>
    <message>
        <source>Revoke %1</source>
        <translation>Révoquer %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Revoke</source>
        <translation>Révoquer</translation>
    </message>
    <message>
        <source>This device will not be able to connect to this vault anymore. You will still be able to enroll another device. Your data will not be deleted from the server.</source>
        <translation>Cet appareil ne pourra plus se connecter à ce coffre, mais vous pourrez toujours enroller un nouvel appareil. Vos données ne seront pas supprimées du serveur.</translation>
    </message>
    <message>
        <source>You will be disconnected.</source>
        <translation>Vous serez déconnecté.</translation>
    </message>
    <message>
        <source>DANGER! this is your only device. If you continue, you will lose the ability to reset your master password because this feature only works from an authorized device. Make sure you have not forgotten your master password.</source>
        <translation>DANGER&#xa0;! C&apos;est votre dernier appareil. Si vous poursuivez, vous ne pourrez plus réinitialiser votre mot de passe maître parce que cette fonctionnalité ne fonctionne qu&apos;à partir d&apos;un appareil autorisé. Assurez-vous de ne pas avoir oublié votre mot de passe maître.</translation>
    </message>
    <message>
        <source>This device will no longer be able to synchronize with this vault but this action will not delete the data stored locally on the device.</source>
        <translation>Cet appareil ne pourra plus synchroniser ce coffre-fort mais cette action n&apos;effacera pas les données stockées localement sur cet appareil.</translation>
    </message>
    <message>
        <source>If you fear your data may have been compromised, do change all your passwords as soon as possible after the revocation.</source>
        <translation>Si vous craignez que vos données n&apos;aient été compromises, modifiez tous vos mots de passe dès que possible après la révocation.</translation>
    </message>
</context>
<context>
    <name>DisplayFormatters</name>
    <message>
        <source>%1 days left</source>
        <translation>%1 jours restants</translation>
    </message>
    <message>
        <source>%1 hours left</source>
        <translation>%1 heures restantes</translation>
    </message>
    <message>
        <source>1 hour left</source>
        <translation>1 heure restante</translation>
    </message>
    <message>
        <source>%1 minutes left</source>
        <translation>%1 minutes restantes</translation>
    </message>
    <message>
        <source>1 minute left</source>
        <translation>1 minute restante</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>expirée</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>moins d&apos;une minute restante</translation>
    </message>
    <message>
        <source>The password strength could not be evaluated. Please contact us.</source>
        <translation>La force du mot de passe n&apos;a pas pu être évaluée. Veuillez nous contacter.</translation>
    </message>
    <message>
        <source>Robust and unique, it&apos;s perfect!</source>
        <translation>Robuste et unique, c&apos;est parfait !</translation>
    </message>
    <message>
        <source>Somewhat weak but no reused. Think about changing it.</source>
        <translation>Assez faible mais non réutilisé. Pensez à le changer.</translation>
    </message>
    <message>
        <source>Somewhat weak and reused %1 times. Think about changing it.</source>
        <translation>Assez faible et réutilisé %1 fois. Pensez à le changer.</translation>
    </message>
    <message>
        <source>Robust but reused %1 times. Think about changing it.</source>
        <translation>Robuste mais réutilisé %1 fois. Pensez à le changer.</translation>
    </message>
    <message>
        <source>Very weak (but unique). Change it urgently!</source>
        <translation>Très faible (mais unique). À changer d&apos;urgence&#xa0;!</translation>
    </message>
    <message>
        <source>Very weak and reused %1 times. Change it urgently!</source>
        <translation>Très faible et réutilisé %1 fois. À changer d&apos;urgence&#xa0;!</translation>
    </message>
    <message>
        <source>Somewhat weak but reused %1 times. Change it urgently!</source>
        <translation>Assez faible et réutilisé %1 fois. À changer d&apos;urgence&#xa0;!</translation>
    </message>
    <message>
        <source>Robust but reused %1 times. Change it urgently!</source>
        <translation>Robuste mais réutilisé %1 fois. À changer d&apos;urgence&#xa0;!</translation>
    </message>
    <message>
        <source>a moment ago</source>
        <translation>il y a un instant</translation>
    </message>
    <message>
        <source>a minute ago</source>
        <translation>il y a une minute</translation>
    </message>
    <message>
        <source>%1 minutes ago</source>
        <translation>il y a %1 minutes</translation>
    </message>
    <message>
        <source>about an hour ago</source>
        <translation>il y a environ une heure</translation>
    </message>
    <message>
        <source>%1 hours ago</source>
        <translation>il y a %1 heures</translation>
    </message>
    <message>
        <source>a day ago</source>
        <translation>il y a un jour</translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation>il y a %1 jours</translation>
    </message>
    <message>
        <source>about a month ago</source>
        <translation>il y a environ un mois</translation>
    </message>
    <message>
        <source>%1 months ago</source>
        <translation>il y a %1 mois</translation>
    </message>
    <message>
        <source>about a year ago</source>
        <translation>il y a environ un an</translation>
    </message>
    <message>
        <source>%1 years ago</source>
        <translation>il y a %1 ans</translation>
    </message>
</context>
<context>
    <name>ExceptionMessages</name>
    <message>
        <source>The server encountered an internal error.</source>
        <translation>Le serveur a produit une erreur interne.</translation>
    </message>
    <message>
        <source>The server request timed out.</source>
        <translation>Le serveur a mis trop de temps à répondre.</translation>
    </message>
    <message>
        <source>Your app is not up to date.</source>
        <translation>Votre application n&apos;est pas à jour.</translation>
    </message>
    <message>
        <source>No data backup for this contact.</source>
        <translation>Aucune sauvegarde de données pour ce contact.</translation>
    </message>
    <message>
        <source>Cannot decrypt backup data. Please contact our support.</source>
        <translation>Impossible de déchiffrer la sauvegarde de données. Veuillez contacter notre support.</translation>
    </message>
    <message>
        <source>No master password backup for this contact.</source>
        <translation>Aucune sauvegarde de mot de passe maître pour ce contact.</translation>
    </message>
    <message>
        <source>Biometry not configured.</source>
        <translation>Biométrie non configurée.</translation>
    </message>
    <message>
        <source>Failed to decrypt data using biometry.</source>
        <translation>Erreur de déchiffrement des données avec la biométrie.</translation>
    </message>
    <message>
        <source>Successfully decrypted data but it is corrupted.</source>
        <translation>Les données ont été déchiffrées mais sont corrompues.</translation>
    </message>
    <message>
        <source>Biometric authentication cancelled.</source>
        <translation>Authentification biométrique annulée.</translation>
    </message>
    <message>
        <source>Biometric authentication failed.</source>
        <translation>L&apos;authentification biométrique a échoué.</translation>
    </message>
    <message>
        <source>Biometric authentication failed and has been temporarily disabled by the system.</source>
        <translation>L&apos;authentification biométrique a échoué et a été temporairement désactivée par le système.</translation>
    </message>
    <message>
        <source>Biometric authentication is disabled because a security update is required on your system.</source>
        <translation>L&apos;authentification biométrique est désactivée parce qu&apos;une mise à jour de sécurité est requise sur votre système.</translation>
    </message>
    <message>
        <source>Biometric authentication failed because it is being used on another app.</source>
        <translation>L&apos;authentification biométrique a échoué car elle est utilisée par une autre application.</translation>
    </message>
    <message>
        <source>Biometric authentication failed because the device is missing.</source>
        <translation>L&apos;authentification biométrique a échoué car l&apos;appareil est manquant.</translation>
    </message>
    <message>
        <source>Biometric authentication failed because the user is no longer enrolled.</source>
        <translation>L&apos;authentification biométrique a échoué car l&apos;utilisateur n&apos;est plus enrôlé.</translation>
    </message>
    <message>
        <source>Biometric authentication is disabled by system policy.</source>
        <translation>L&apos;authentification biométrique est désactivée par la politique du système.</translation>
    </message>
    <message>
        <source>Cannot setup biometry if master password is not set.</source>
        <translation>Impossible de configurer la biométrie si le mot de passe principal n&apos;est pas défini.</translation>
    </message>
    <message>
        <source>The format of the encrypted data was not the expected one. Please update your application.</source>
        <translation>Le format des données cryptées n&apos;était pas celui attendu. Veuillez mettre à jour votre application.</translation>
    </message>
    <message>
        <source>CSV file is empty.</source>
        <translation>Le fichier CSV est vide.</translation>
    </message>
    <message>
        <source>This is not a standard KeePass XML export file.</source>
        <translation>Ceci n&apos;est pas un fichier d&apos;export XML KeePass standard.</translation>
    </message>
    <message>
        <source>Cannot read the data storage folder (type 3). Please contact our support.</source>
        <translation>Impossible d&apos;accéder au dossier de stockage des données (type 3). Veuillez contacter notre support.</translation>
    </message>
    <message>
        <source>Tessaly PRO route not found.</source>
        <translation>Une route Tessaly PRO n&apos;a pas été trouvée.</translation>
    </message>
    <message>
        <source>Unauthorized email address.</source>
        <translation>Adresse email non autorisée.</translation>
    </message>
    <message>
        <source>User has been deactivated.</source>
        <translation>L&apos;utilisateur a été désactivé.</translation>
    </message>
    <message>
        <source>You are not authorized to use your PRO vault on this platform.</source>
        <translation>Vous n&apos;êtes pas autorisés à utiliser votre coffre-fort PRO sur cette plateforme.</translation>
    </message>
    <message>
        <source>Your device was revoked.</source>
        <translation>Votre appareil a été révoqué.</translation>
    </message>
    <message>
        <source>Your device was deactivated by an administrator.</source>
        <translation>Votre appareil a été désactivé par un administrateur.</translation>
    </message>
    <message>
        <source>Your email address has changed.</source>
        <translation>Votre adresse électronique a changé.</translation>
    </message>
    <message>
        <source>Pending authorization.</source>
        <translation>Autorisation en attente</translation>
    </message>
    <message>
        <source>Waiting for an administrator authorization.</source>
        <translation>En attente d&apos;autorisation d&apos;un administrateur.</translation>
    </message>
    <message>
        <source>Wrong validation code.</source>
        <translation>Code de validation erroné</translation>
    </message>
    <message>
        <source>Your code has expired.</source>
        <translation>Votre code a expiré.</translation>
    </message>
    <message>
        <source>The device authentication has failed (this error does not come from the password you typed).</source>
        <translation>L&apos;authentification d&apos;appareil a échouée (cette erreur ne vient pas du mot de passe que vous avez saisi).</translation>
    </message>
    <message>
        <source>The data is obsolete.</source>
        <translation>Les données sont obsolètes.</translation>
    </message>
    <message>
        <source>Your admin needs to authorize your password reset request.</source>
        <translation>Votre administrateur doit autoriser votre demande de réinitialisation de mot de passe.</translation>
    </message>
    <message>
        <source>The password reset request was not found on the server.</source>
        <translation>La demande de réinitialisation de mot de passe n&apos;a pas été trouvée sur le serveur.</translation>
    </message>
    <message>
        <source>Wrong code.</source>
        <translation>Code erroné.</translation>
    </message>
    <message>
        <source>Code expired.</source>
        <translation>Code expiré.</translation>
    </message>
    <message>
        <source>The password backup cannot be decrypted on this device. Try again from another of your devices, or contact your administrator.</source>
        <translation>La sauvegarde du mot de passe ne peut pas être déchiffrée sur cet appareil. Essayez depuis un autre de vos appareils, ou contactez votre administrateur.</translation>
    </message>
    <message>
        <source>You are the last owner of this shared vault.</source>
        <translation>Vous êtes le dernier propriétaire de ce coffre-fort partagé.</translation>
    </message>
    <message>
        <source>This operation is forbidden when offline to avoid inconsistencies.</source>
        <translation>Cette opération est interdite hors ligne pour éviter des incohérences.</translation>
    </message>
    <message>
        <source>The contact has been revoked.</source>
        <translation>Le contact a été révoqué.</translation>
    </message>
    <message>
        <source>Contact invitation is still pending.</source>
        <translation>L&apos;invitation du contact est encore en attente.</translation>
    </message>
    <message>
        <source>Your access to this shared vault has been revoked.</source>
        <translation>Votre accès à ce coffre-fort partagé a été révoqué.</translation>
    </message>
    <message>
        <source>The shared vault was not found on server.</source>
        <translation>Le coffre-fort partagé n&apos;a pas été trouvé sur le serveur.</translation>
    </message>
    <message>
        <source>You cannot be a trusted contact for yourself.</source>
        <translation>Vous ne pouvez pas être un contact de confiance pour vous-même.</translation>
    </message>
    <message>
        <source>This invitation has been cancelled.</source>
        <translation>Cette invitation a été annulée.</translation>
    </message>
    <message>
        <source>Incomplete synchronisation.</source>
        <translation>Synchronisation incomplète.</translation>
    </message>
    <message>
        <source>Wrong master password.</source>
        <translation>Mot de passe maître erroné</translation>
    </message>
    <message>
        <source>Your data cannot be decrypted, it might be corrupted. Please contact our support.</source>
        <translation>Impossible de déchiffrer vos données. Elles ont peut-être été corrompues. Veuillez contacter notre support.</translation>
    </message>
    <message>
        <source>No data for this vault.</source>
        <translation>Aucune donnée pour ce coffre-fort.</translation>
    </message>
    <message>
        <source>This vault is locked.</source>
        <translation>Ce coffre-fort est verrouillé.</translation>
    </message>
    <message>
        <source>Cannot decrypt data.</source>
        <translation>Impossible de déchiffrer les données.</translation>
    </message>
    <message>
        <source>Your vault misses a technical id, please unlock it again.</source>
        <translation>Il manque un identifiant technique dans votre coffre-fort, veuillez le déverrouiller à nouveau.</translation>
    </message>
    <message>
        <source>Cannot move a shared folder to another shared folder</source>
        <translation>Impossible de déplacer un dossier partagé dans un autre dossier partagé</translation>
    </message>
    <message>
        <source>A folder containing a shared folder cannot be shared.</source>
        <translation>Un dossier contenant un dossier partagé ne peut pas être partagé.</translation>
    </message>
    <message>
        <source>The password was not set because your data backup could not be updated (maybe an internet connection error).</source>
        <translation>Le mot de passe n&apos;a pas été configuré car votre sauvegarde de données n&apos;a pas pu être mise-à-jour (peut-être un problème de connexion internet).</translation>
    </message>
    <message>
        <source>Incorrect code (first part)</source>
        <translation>Code incorrect (première partie)</translation>
    </message>
    <message>
        <source>Invalid code</source>
        <translation>Code erroné</translation>
    </message>
    <message>
        <source>Expired code</source>
        <translation>Code expiré</translation>
    </message>
    <message>
        <source>This code has already been consumed</source>
        <translation>Ce code a déjà été consommé</translation>
    </message>
    <message>
        <source>An error occured.</source>
        <translation>Une erreur est survenue</translation>
    </message>
    <message>
        <source>Your vault&apos;s email address does not match the SSO identifier you used.</source>
        <translation>L&apos;adresse email de votre coffre-fort ne correspond pas à l&apos;identifiant SSO que vous avez utilisé.</translation>
    </message>
    <message>
        <source>The fallback recovery procedure has already been activated on another device.</source>
        <translation>La procédure de récupération de secours a déjà été activée sur un autre appareil.</translation>
    </message>
    <message>
        <source>The fallback recovery procedure has not been configured for your vault.</source>
        <translation>La procédure de récupération de secours n&apos;a pas été configurée pour votre coffre-fort.</translation>
    </message>
    <message>
        <source>POTENTIAL HACK ATTEMPT! Sharing public key was changed on the server.</source>
        <translation>PROBABLE TENTATIVE DE HACK&#xa0;! La clé publique de partage a été changée sur le serveur.</translation>
    </message>
    <message>
        <source>POTENTIAL HACK ATTEMPT! Signing public key was changed on the server.</source>
        <translation>PROBABLE TENTATIVE DE HACK&#xa0;! La clé publique de signature a été changée sur le serveur.</translation>
    </message>
    <message>
        <source>You have already approved or refused this change.</source>
        <translation>Vous avez déjà accepté ou refusé ce changement.</translation>
    </message>
    <message>
        <source>Security alert: The fallback protocole configuration seems to have been corrupted!</source>
        <translation>Alerte de sécurité&#xa0;: La configuration du protocole de secours semble avoir été corrompue&#xa0;!</translation>
    </message>
    <message>
        <source>Network error: %1</source>
        <translation>Erreur réseau&#xa0;: %1</translation>
    </message>
    <message>
        <source>Biometric authentication failed: %1</source>
        <translation>L&apos;authentification biométrique a échoué : %1</translation>
    </message>
    <message>
        <source>Connection refused by partner: error %1.</source>
        <translation>Connexion refusée par le partenaire&#xa0;: erreur %1.</translation>
    </message>
    <message>
        <source>Wrong CSV format: %1</source>
        <translation>Format CSV incorrect : %1</translation>
    </message>
    <message>
        <source>This file cannot be imported: %1</source>
        <translation>Ce fichier ne peut pas être importé : %1</translation>
    </message>
    <message>
        <source>Too many failed attempts. Please try again in %1s.</source>
        <translation>Trop de tentatives échouées. Veuillez réessayer dans %1s.</translation>
    </message>
    <message>
        <source>Unable to decrypt shared vault %1.</source>
        <translation>Impossible de déchiffrer le coffre-fort partagé %1.</translation>
    </message>
    <message>
        <source>Error on the shared vault %1. An unauthorized person may be trying to access it.</source>
        <translation>Erreur sur le coffre-fort partagé %1. Une personne non-autorisée tente peut-être d&apos;y accéder.</translation>
    </message>
    <message>
        <source>Some objects sent by %1 could not be decrypted</source>
        <translation>Certains objets envoyés par %1 n&apos;ont pas pu être déchiffrés.</translation>
    </message>
    <message>
        <source>HttpTransportException: %1 request to %2 threw %3</source>
        <translation>HttpTransportException: La requête %1 à %2 a lancé l&apos;erreur %3</translation>
    </message>
    <message>
        <source>Error opening %1</source>
        <translation>Erreur d&apos;ouverture de %1</translation>
    </message>
</context>
<context>
    <name>FolderNameField</name>
    <message>
        <source>This field is required</source>
        <translation>Ce champ est requis</translation>
    </message>
</context>
<context>
    <name>FolderPicker</name>
    <message>
        <source>Pick a folder</source>
        <translation>Choisissez un dossier</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Pick folder &quot;%1&quot;?</source>
        <translation>Choisir le dossier &quot;%1&quot; ?</translation>
    </message>
    <message>
        <source>Create in folder</source>
        <translation>Ajouter au dossier</translation>
    </message>
    <message>
        <source>Folder name</source>
        <translation>Nom du dossier</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
</context>
<context>
    <name>ForgottenPasswordScreen</name>
    <message>
        <source>New password</source>
        <translation>Nouveau mot de passe</translation>
    </message>
    <message>
        <source>Password updated</source>
        <translation>Mot de passe mis à jour</translation>
    </message>
    <message>
        <source>Forgotten password</source>
        <translation>Mot de passe oublié</translation>
    </message>
    <message>
        <source>If you have setup a forgotten password with one of your trusted contacts, you must ask them to generate a code for you to type/scan here.</source>
        <translation>Si vous avez activé la procédure de mot de passe oublié avec l&apos;un de vos contacts Tessaly, vous devez lui demander de générer un code pour vous.</translation>
    </message>
</context>
<context>
    <name>MasterPasswordStrengthWidget</name>
    <message>
        <source>Weak</source>
        <translation>Faible</translation>
    </message>
    <message>
        <source>Strong</source>
        <translation>Fort</translation>
    </message>
    <message>
        <source>Very strong</source>
        <translation>Très fort</translation>
    </message>
</context>
<context>
    <name>NextRetryTimer</name>
    <message>
        <source>Too many attempts, retry in </source>
        <translation>Trop de tentatives erronées, réessayez dans </translation>
    </message>
</context>
<context>
    <name>PageAppBar</name>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Type your master password in order to connect to:</source>
        <translation>Saisissez votre mot de passe maître afin de vous connecter à :</translation>
    </message>
    <message>
        <source>Your vault&apos;s password</source>
        <translation>Mot de passe de votre coffre</translation>
    </message>
    <message>
        <source>Forgotten password?</source>
        <translation>Mot de passe oublié ?</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>This field is required</source>
        <translation>Ce champ est requis</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Mot de passe erroné</translation>
    </message>
    <message>
        <source>An error occured.</source>
        <translation>Une erreur est survenue</translation>
    </message>
</context>
<context>
    <name>PhysicalDataTransferCodeInput</name>
    <message>
        <source>This field is required</source>
        <translation>Ce champ est requis</translation>
    </message>
    <message>
        <source>Wrong format</source>
        <translation>Format incorrect</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
</context>
<context>
    <name>QRButton</name>
    <message>
        <source>Scan</source>
        <translation>Scanner</translation>
    </message>
    <message>
        <source>Scanning with a camera is not available on this computer: type the code.</source>
        <translation>La lecture par caméra n&apos;est pas disponible sur cet ordinateur&#xa0;: saisissez le code.</translation>
    </message>
</context>
<context>
    <name>RecoverVaultScreen</name>
    <message>
        <source>Type your master password to continue</source>
        <translation>Saisissez votre mot de passe maître pour continuer</translation>
    </message>
    <message>
        <source>Recovery of saved data</source>
        <translation>Récupération des données sauvegardées</translation>
    </message>
    <message>
        <source>Ask one of your trusted contacts to whom you have entrusted a backup of your data to generate a recovery code for you.</source>
        <translation>Demandez à l&apos;un de vos contacts de confiance à qui vous avez confié votre sauvegarde de vous générer un code de récupération.</translation>
    </message>
</context>
<context>
    <name>SharedDialogs</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>This field is required</source>
        <translation>Ce champ est requis</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Connect a new device</source>
        <translation>Connecter un nouvel appareil</translation>
    </message>
    <message>
        <source>Scan this QR code or copy this URL on your new device.</source>
        <translation>Scannez ce QR code ou copiez cette URL sur votre nouvel appareil.</translation>
    </message>
    <message>
        <source>Url</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Select an account</source>
        <translation>Choisissez un compte</translation>
    </message>
</context>
<context>
    <name>SharedTexts</name>
    <message>
        <source>Verifying %1...</source>
        <translation>Vérification de %1...</translation>
    </message>
</context>
<context>
    <name>SharedVaultCreationForm</name>
    <message>
        <source>Shared folder name</source>
        <translation>Nom du dossier partagé</translation>
    </message>
    <message>
        <source>Your name to display in the shared folder</source>
        <translation>Votre nom pour ce dossier partagé</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Terminer</translation>
    </message>
</context>
<context>
    <name>TessalyNotifications</name>
    <message>
        <source>Could not copy content to clipboard.</source>
        <translation>La copie dans le presse-papier a échoué.</translation>
    </message>
</context>
<context>
    <name>VaultListScreen</name>
    <message>
        <source>Your data will be erased from this device. If you have not synced your vault on another device, your data will be lost forever.</source>
        <translation>Vos données seront effacées sur cet appareil. Si vous n&apos;avez pas synchronisé votre coffre-fort sur un autre appareil, toutes vos données seront définitivement perdues !</translation>
    </message>
    <message>
        <source>Remove this vault?</source>
        <translation>Supprimer ce coffre-fort ?</translation>
    </message>
    <message>
        <source>You will loose the ability to use the password forgotten procedure if this is your last authorized device.</source>
        <translation>Vous perdrez la faculté d&apos;utiliser la procédure de mot de passe oublié s&apos;il s&apos;agit de votre dernier appareil autorisé.</translation>
    </message>
    <message>
        <source>Delete vault on this device</source>
        <translation>Supprimer le coffre-fort sur cet appareil</translation>
    </message>
    <message>
        <source>The vault deletion failed</source>
        <translation>La suppression du coffre a échoué</translation>
    </message>
    <message>
        <source>Vault and associated data deleted</source>
        <translation>Coffre-fort et données associées supprimées</translation>
    </message>
    <message>
        <source>Welcome to Tessaly, the password vault for teams and families.</source>
        <translation>Bienvenue dans Tessaly, le coffre-fort de mots de passe pour les équipes et les familles.</translation>
    </message>
    <message>
        <source>Add a vault</source>
        <translation>Ajouter un coffre-fort</translation>
    </message>
</context>
<context>
    <name>VaultPairingScreen</name>
    <message>
        <source>Invalid code</source>
        <translation>Code erroné</translation>
    </message>
    <message>
        <source>Type vault password</source>
        <translation>Entrer le mot de passe du coffre</translation>
    </message>
    <message>
        <source>Pairing of this device with an existing vault on another device</source>
        <translation>Appairer cet appareil avec un coffre-fort existant sur un autre appareil</translation>
    </message>
    <message>
        <source>Eg. John</source>
        <translation>Ex. Jean</translation>
    </message>
    <message>
        <source>To generate a code
 - Go to the &quot;Synchronized devices&quot; tab of the source device and click on the icon at the bottom right.
 - Then on Generate a synchronization code
 - Copy or scan the synchronization code below</source>
        <translation>Pour générer un code
 - Aller dans l&apos;onglet &quot;Appareils synchronisés&quot; de l&apos;appareil source et cliquer sur l&apos;icône en bas à droite.
 - Puis sur Générer un code de synchronisation
 - Copier ou scanner le code de synchronisation ci-dessous</translation>
    </message>
</context>
<context>
    <name>VaultScreen</name>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>To strengthen the security of your vault, we recommend you restrict its access by setting a password.</source>
        <translation>Pour renforcer la sécurité de votre coffre-fort, nous vous conseillons d&apos;en restreindre l&apos;accès en définissant un mot de passe.</translation>
    </message>
    <message>
        <source>Define a master password</source>
        <translation>Définir un mot de passe maître</translation>
    </message>
    <message>
        <source>Password locking</source>
        <translation>Verrouillage par mot de passe</translation>
    </message>
    <message>
        <source>Lock vault</source>
        <translation>Verrouiller le coffre-fort</translation>
    </message>
    <message>
        <source>An error occured.</source>
        <translation>Une erreur est survenue</translation>
    </message>
    <message>
        <source>Credentials</source>
        <translation>Identifiants</translation>
    </message>
    <message>
        <source>Payment methods</source>
        <translation>Moyens de paiement</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Appareils</translation>
    </message>
    <message>
        <source>Trusted contacts</source>
        <translation>Contacts de confiance</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Corbeille</translation>
    </message>
</context>
<context>
    <name>VaultTile</name>
    <message>
        <source>Vault actions</source>
        <translation>Actions du coffre-fort</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>onDefinePasswordPressed</name>
    <message>
        <source>The password could not be set</source>
        <translation>Le mot de passe n&apos;a pas pu être configuré</translation>
    </message>
    <message>
        <source>Password saved</source>
        <translation>Mot de passe enregistré</translation>
    </message>
</context>
<context>
    <name>selectVaultToUnlock</name>
    <message>
        <source>Connect</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Unlock vault</source>
        <translation>Déverrouiller le coffre</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Waiting for an administrator authorization.</source>
        <translation>En attente d&apos;autorisation d&apos;un administrateur.</translation>
    </message>
    <message>
        <source>Your device was deactivated by an administrator.</source>
        <translation>Votre appareil a été désactivé par un administrateur.</translation>
    </message>
    <message>
        <source>Your device was revoked.</source>
        <translation>Votre appareil a été révoqué.</translation>
    </message>
    <message>
        <source>You have no internet connection.</source>
        <translation>Vous n&apos;êtes pas connecté à internet.</translation>
    </message>
    <message>
        <source>Biometric setup is outdated, please use your password to reconfigure.</source>
        <translation>Configuration biométrique obsolète, veuillez utiliser votre mot de passe pour reconfigurer.</translation>
    </message>
    <message>
        <source>Biometric setup outdated, your vault is temporarily blocked. Please retry in a few minutes.</source>
        <translation>Configuration biométrique obsolète, votre coffre-fort est temporairement bloqué, veuillez réessayer dans quelques minutes.</translation>
    </message>
</context>
<context>
    <name>tessaly::AddFieldButton</name>
    <message>
        <source>Add a field</source>
        <translation>Ajouter un champ</translation>
    </message>
</context>
<context>
    <name>tessaly::AppServicesWrapper</name>
    <message>
        <source>Root folder</source>
        <translation>Dossier racine</translation>
    </message>
</context>
<context>
    <name>tessaly::AppStartError</name>
    <message>
        <source>The app could not initialize.</source>
        <translation>L&apos;application n&apos;a pas pu s&apos;initialiser.</translation>
    </message>
    <message>
        <source>Do not uninstall the app because that would remove your data.</source>
        <translation>Ne désinstallez pas l&apos;application pour ne pas perdre vos données.</translation>
    </message>
    <message>
        <source>Write to %1.</source>
        <translation>Écrivez à %1.</translation>
    </message>
</context>
<context>
    <name>tessaly::ClipboardButton</name>
    <message>
        <source>Copy %1</source>
        <translation>Copier le %1</translation>
    </message>
    <message>
        <source>%1 copied to clipboard</source>
        <translation>%1 copié dans le presse-papier</translation>
    </message>
</context>
<context>
    <name>tessaly::ConfigChangeToApprove</name>
    <message>
        <source>%1 wants to change the fallback protocol for the bank %2</source>
        <translation>%1 souhaite modifier le protocole de secours pour la banque %2</translation>
    </message>
    <message>
        <source>Request date: %1 at %2</source>
        <translation>Date de la demande : %1 à %2</translation>
    </message>
    <message>
        <source>Refuse</source>
        <translation>Refuser</translation>
    </message>
    <message>
        <source>Approve the change</source>
        <translation>Approuver la modification</translation>
    </message>
    <message>
        <source>Are you sure to approve this configuration change?</source>
        <translation>Êtes-vous sûr d&apos;approuver ce changement de configuration ?</translation>
    </message>
    <message>
        <source>This choice has real consequences for the security of your colleagues data, so make sure you have read the details of the proposed configuration carefully.</source>
        <translation>Ce choix a de vraies conséquences sur la sécurité des données de vos collègues, assurez-vous d&apos;avoir bien lu le détail de la configuration proposée.</translation>
    </message>
    <message>
        <source>Once validated, you will not be able to change your choice.</source>
        <translation>Une fois validé, vous ne pourrez plus modifier ce choix.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Are you sure you want to vote against this configuration change?</source>
        <translation>Êtes-vous sûr de vouloir voter contre ce changement de configuration ?</translation>
    </message>
    <message>
        <source>Do not approve</source>
        <translation>Ne pas approuver</translation>
    </message>
    <message>
        <source>You have successfully approved this config change. Other trusted persons may still need to approve it as well.</source>
        <translation>Vous avez approuvé ce changement de configuration avec succès. D&apos;autres personnes de confiance doivent peut-être encore l&apos;approuver.</translation>
    </message>
    <message>
        <source>You have successfully denied approval of this config change. However, other trusted persons may still approve it.</source>
        <translation>Vous avez refusé d&apos;approuver ce changement de configuration avec succès. Néanmoins, d&apos;autres personnes de confiance pourraient encore l&apos;approuver.</translation>
    </message>
</context>
<context>
    <name>tessaly::ConfigDescription</name>
    <message>
        <source>Minimum %1 trusted person(s) among %2 designated.</source>
        <translation>Minimum %1 personne(s) de confiance parmi %2 désignée(s).</translation>
    </message>
    <message>
        <source>Insufficient security.</source>
        <translation>Sécurité insuffisante.</translation>
    </message>
    <message>
        <source>Every trusted person will be able to unlock any vault on their own!</source>
        <translation>Chaque personne de confiance peut déverrouiller n&apos;importe quel coffre-fort à elle seule !</translation>
    </message>
    <message>
        <source>Moderate security.</source>
        <translation>Sécurité modérée.</translation>
    </message>
    <message>
        <source>Good security.</source>
        <translation>Bonne sécurité.</translation>
    </message>
    <message>
        <source>Very good security.</source>
        <translation>Très bonne sécurité.</translation>
    </message>
    <message>
        <source>Extremely secure, but probably not very practical.</source>
        <translation>Sécurité extrême, mais probablement peu pratique.</translation>
    </message>
    <message>
        <source>No resilience.</source>
        <translation>Aucune résilience.</translation>
    </message>
    <message>
        <source>The absence of a single trusted person prevents from using the fallback protocol.</source>
        <translation>L&apos;absence d&apos;une seule personne de confiance empêche d&apos;utiliser le protocole de secours.</translation>
    </message>
    <message>
        <source>The fallback protocol cannot be used to unlock a trusted person&apos;s vault.</source>
        <translation>Le protocole de secours ne peut pas être utilisé pour déverrouiller le coffre d&apos;une personne de confiance.</translation>
    </message>
    <message>
        <source>Low resilience.</source>
        <translation>Faible résilience.</translation>
    </message>
    <message>
        <source>The protocol can be used even in the absence of one trusted person, except if the vault to unlock belongs to another trusted person.</source>
        <translation>Le protocole de secours peut être utilisé même en l&apos;absence d&apos;une personne de confiance, sauf si le coffre-fort à déverrouiller est celui d&apos;une autre personne de confiance.</translation>
    </message>
    <message>
        <source>Good resilience.</source>
        <translation>Bonne résilience.</translation>
    </message>
    <message>
        <source>The protocol can be used even in the absence of one trusted person and including to unlock another trusted person&apos;s vault.</source>
        <translation>Le protocole de secours peut être utilisé même en l&apos;absence d&apos;une personne de confiance et y compris pour déverrouiller le coffre-fort d&apos;une autre personne de confiance.</translation>
    </message>
    <message>
        <source>Very good resilience.</source>
        <translation>Très bonne résilience.</translation>
    </message>
    <message>
        <source>The protocol can be used even in the absence of %1 trusted persons.</source>
        <translation>Le protocole de secours peut être utilisé même en l&apos;absence de %1 personnes de confiance.</translation>
    </message>
    <message>
        <source>Fallback protocol </source>
        <translation>Protocole de secours </translation>
    </message>
    <message>
        <source>No fallback protocol</source>
        <translation>Aucun protocole de secours</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>En cours</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nouveau</translation>
    </message>
    <message>
        <source>Creation date</source>
        <translation>Date de création</translation>
    </message>
    <message>
        <source>Required consensus</source>
        <translation>Consensus requis</translation>
    </message>
    <message>
        <source>Trusted persons</source>
        <translation>Personnes de confiance</translation>
    </message>
    <message>
        <source>Support email</source>
        <translation>Email de support</translation>
    </message>
</context>
<context>
    <name>tessaly::CredentialFilters</name>
    <message>
        <source>Advanced search &amp; filters</source>
        <translation>Recherche avancée &amp; filtres</translation>
    </message>
    <message>
        <source>Only show items which are</source>
        <translation>Afficher uniquement les éléments</translation>
    </message>
    <message>
        <source>Only show items of type</source>
        <translation>Afficher uniquement les éléments de type</translation>
    </message>
    <message>
        <source>Search fields</source>
        <translation>Champs de recherche</translation>
    </message>
    <message>
        <source>Search by tree structure</source>
        <translation>Recherche par arborescence</translation>
    </message>
    <message>
        <source>When this option is enabled, the filters you apply to your searches will be automatically saved for your next sign-ins to Tessaly. You can modify or reset them at any time.</source>
        <translation>Lorsque cette option est activée, les filtres que vous appliquez à vos recherches seront automatiquement conservés lors de vos prochaines connexions à Tessaly. Vous pourrez les modifier ou les réinitialiser à tout moment.</translation>
    </message>
    <message>
        <source>Keep my search filters</source>
        <translation>Conserver mes filtres de recherche</translation>
    </message>
    <message>
        <source>Hide items located in the root folder</source>
        <translation>Cacher les éléments du dossier racine</translation>
    </message>
    <message>
        <source>not shared</source>
        <translation>non-partagés</translation>
    </message>
    <message>
        <source>shared</source>
        <translation>partagés</translation>
    </message>
    <message>
        <source>internet account</source>
        <translation>comptes internet</translation>
    </message>
    <message>
        <source>... with a registered TOTP</source>
        <translation>... ayant un TOTP enregistré</translation>
    </message>
    <message>
        <source>... having a weak password (%1)</source>
        <translation>... ayant un mot de passe faible (%1)</translation>
    </message>
    <message>
        <source>... having a very weak password  (%1)</source>
        <translation>... ayant un mot de passe très faible (%1)</translation>
    </message>
    <message>
        <source>secret code</source>
        <translation>codes secrets</translation>
    </message>
    <message>
        <source>Pseudo/email</source>
        <translation>Pseudo/email</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Folder title</source>
        <translation>Titre de dossier</translation>
    </message>
    <message>
        <source>Credential title</source>
        <translation>Titre d&apos;identifiant</translation>
    </message>
    <message>
        <source>Url&apos;s domain name</source>
        <translation>Nom de domaine d&apos;URL</translation>
    </message>
    <message>
        <source>Scroll down</source>
        <translation>Défilez vers le bas</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Use / in the search to search a certain tree structure.
For example, ‘/folder/subfolder/facebook’ searches for accounts or folders matching ‘facebook’ that are direct children of a folder matching ‘subfolder’, itself a direct child of a folder matching ‘folder’ at the root.</source>
        <translation>Utilisez / dans la recherche pour chercher une certaine arborescence.
Par exemple, &apos;/dossier/sous-dossier/facebook&apos; recherche les comptes ou dossiers correspondants à &apos;facebook&apos; et qui sont directement enfants d&apos;un dossier correspondant à &apos;sous-dossier&apos; lui-même enfant direct d&apos;un dossier correspondant à &apos;dossier&apos; à la racine.</translation>
    </message>
</context>
<context>
    <name>tessaly::CredentialSelectionAppBar</name>
    <message>
        <source>Delete this item?</source>
        <translation>Supprimer cet élément&#xa0;?</translation>
    </message>
    <message>
        <source>Delete these %1 items?</source>
        <translation>Supprimer ces %1 éléments&#xa0;?</translation>
    </message>
    <message>
        <source>You cannot delete an internet account with a TOTP key. You must manually remove the TOTP key before.</source>
        <translation>Vous ne pouvez pas supprimer un compte internet avec une clé TOTP. Vous devez auparavant supprimer manuellement la clé TOTP.</translation>
    </message>
    <message>
        <source>Deletion forbidden</source>
        <translation>Suppression interdite</translation>
    </message>
    <message>
        <source>Exit selection mode</source>
        <translation>Quitter le mode sélection</translation>
    </message>
    <message>
        <source>Unselect all</source>
        <translation>Tout désélectionner</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Move to folder</source>
        <translation>Déplacer dans un dossier</translation>
    </message>
    <message>
        <source>Delete selected items</source>
        <translation>Supprimer les éléments sélectionnés</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 sélectionné(s)</translation>
    </message>
    <message>
        <source>Items moved</source>
        <translation>Éléments déplacés</translation>
    </message>
    <message>
        <source>Cannot move selected item(s)</source>
        <translation>Impossible de déplacer le(s) élément(s) sélectionné(s)</translation>
    </message>
    <message>
        <source>You are not allowed to delete some of these shared items.</source>
        <translation>Vous n&apos;êtes pas autorisé à supprimer certains de ces éléments partagés.</translation>
    </message>
    <message>
        <source>Items deleted</source>
        <translation>Éléments supprimés</translation>
    </message>
    <message>
        <source>Cannot delete credential %1:
%2</source>
        <translation>Impossible de supprimer l&apos;élément %1 :
%2</translation>
    </message>
    <message>
        <source>Cannot delete selected item(s)</source>
        <translation>Impossible de supprimer le(s) élément(s) sélectionné(s)</translation>
    </message>
</context>
<context>
    <name>tessaly::EmergencyMessageBanner</name>
    <message>
        <source>The Tessaly team is currently working on the resolution of an incident.</source>
        <translation>L&apos;équipe Tessaly travaille sur la résolution d&apos;un incident en cours.</translation>
    </message>
    <message>
        <source>Click here for more information.</source>
        <translation>Cliquez ici pour en savoir plus.</translation>
    </message>
    <message>
        <source>Urgent message</source>
        <translation>Message urgent</translation>
    </message>
</context>
<context>
    <name>tessaly::FolderTile</name>
    <message>
        <source>Cyclic tree!</source>
        <translation>Arborescence circulaire&#xa0;!</translation>
    </message>
</context>
<context>
    <name>tessaly::MigrationConfirmationOverlay</name>
    <message>
        <source>Windows Hello update</source>
        <translation>Mise à jour Windows Hello</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>The vault %1 needs a Windows Hello update on this device. This will launch a Windows Hello prompt.</source>
        <translation>Le coffre-fort %1 nécessite une mise à jour Windows Hello sur cet appareil. Cette action déclenchera une requête Windows Hello.</translation>
    </message>
</context>
<context>
    <name>tessaly::ObscureTextButton</name>
    <message>
        <source>Show %1</source>
        <translation>Montrer le %1</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>Cacher le %1</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Consulter</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Cacher</translation>
    </message>
</context>
<context>
    <name>tessaly::OfflineWarning</name>
    <message>
        <source>!!!&#xa0;OFFLINE MODE&#xa0;!!!</source>
        <translation>!!!&#xa0;MODE HORS-LIGNE&#xa0;!!!</translation>
    </message>
    <message>
        <source>Your changes will NOT be saved if you lock your vault or quit the app before syncing.</source>
        <translation>Vos changements ne seront PAS enregistrés si vous verrouillez votre coffre ou si vous quittez l&apos;application avant de les avoir synchronisés.</translation>
    </message>
</context>
<context>
    <name>tessaly::OnBoardBiometryView</name>
    <message>
        <source>Biometric authentication</source>
        <translation>Authentification par biométrie</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Unlock with fingerprint or facial recognition</source>
        <translation>Déverrouiller avec empreinte digitale ou reconnaissance faciale</translation>
    </message>
    <message>
        <source>Unlock with password only</source>
        <translation>Déverrouiller avec un mot de passe uniquement</translation>
    </message>
    <message>
        <source>You will be able to change this setting later</source>
        <translation>Vous pourrez modifier ce paramètre ultérieurement</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Cannot activate biometry</source>
        <translation>Impossible d&apos;activer la biométrie</translation>
    </message>
    <message>
        <source>Biometry activated</source>
        <translation>Biométrie activée</translation>
    </message>
</context>
<context>
    <name>tessaly::PersoDeviceListView</name>
    <message>
        <source>Connect a new device</source>
        <translation>Connecter un nouvel appareil</translation>
    </message>
    <message>
        <source>Added on: %1</source>
        <translation>Ajouté le&#xa0;: %1</translation>
    </message>
    <message>
        <source>Last active %1</source>
        <translation>Dernière activité %1</translation>
    </message>
    <message>
        <source>Tessaly version: %1</source>
        <translation>Version Tessaly&#xa0;: %1</translation>
    </message>
    <message>
        <source>Missing status</source>
        <translation>Statut manquant</translation>
    </message>
    <message>
        <source>This is the list of smartphones, tablets and computers that have a synchronized copy of your vault.</source>
        <translation>Voici la liste des smartphones, tablettes et ordinateurs qui ont une copie synchronisée de votre coffre-fort.</translation>
    </message>
    <message>
        <source>DANGER! you have not synced your vault on any other device. If there is a problem with this device, your data will be lost forever.</source>
        <translation>DANGER&#xa0;! Vous n&apos;avez pas synchronisé votre coffre sur un autre appareil. En cas de problème avec cet appareil, vos données seront définitivement perdues.</translation>
    </message>
    <message>
        <source>Revoke device</source>
        <translation>Révoquer l&apos;appareil</translation>
    </message>
</context>
<context>
    <name>tessaly::ProDeviceListView</name>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message>
        <source>An error occured.</source>
        <translation>Une erreur est survenue</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>This is the list of smartphones, tablets and computers from which you are allowed to access your vault.</source>
        <translation>Voici la liste des smartphones, tablettes et ordinateurs à partir desquels vous êtes autorisés à accéder à votre coffre-fort.</translation>
    </message>
    <message>
        <source>DANGER! you have not synced your vault on any other device. If there is a problem with this device, and if you&apos;ve also forgotten your master password, your data will be lost forever.</source>
        <translation>DANGER&#xa0;! Vous n&apos;avez pas synchronisé votre coffre sur un autre appareil. En cas de problème sur cet appareil, si vous avez également oublié votre mot de passe maître, vos données seront définitivement perdues.</translation>
    </message>
    <message>
        <source>Type: %1</source>
        <translation>Type&#xa0;: %1</translation>
    </message>
    <message>
        <source>OS: %1</source>
        <translation>OS&#xa0;: %1</translation>
    </message>
    <message>
        <source>Tessaly version: %1</source>
        <translation>Version Tessaly&#xa0;: %1</translation>
    </message>
    <message>
        <source>Added on: %1</source>
        <translation>Ajouté le&#xa0;: %1</translation>
    </message>
    <message>
        <source>Edit device name</source>
        <translation>Modifier le nom de l&apos;appareil</translation>
    </message>
    <message>
        <source>Revoke device</source>
        <translation>Révoquer l&apos;appareil</translation>
    </message>
</context>
<context>
    <name>tessaly::ProVaultFallbackRecoveryPage</name>
    <message>
        <source>Forgotten password</source>
        <translation>Mot de passe oublié</translation>
    </message>
    <message>
        <source>A new request has been initiated</source>
        <translation>Une nouvelle demande a été initiée</translation>
    </message>
    <message>
        <source>Fallback recovery procedure cancelled.</source>
        <translation>Procédure de récupération annulée.</translation>
    </message>
    <message>
        <source>Do you really wish to cancel the recovery request?</source>
        <translation>Voulez-vous vraiment annuler cette demande de récupération&#xa0;?</translation>
    </message>
    <message>
        <source>Do you really wish to close the recovery request?</source>
        <translation>Voulez-vous vraiment clôturer cette demande de récupération&#xa0;?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>Password saved</source>
        <translation>Mot de passe enregistré</translation>
    </message>
    <message>
        <source>Master password used to initiate the recovery request</source>
        <translation>Mot de passe maître utilisé pour initier la procédure de récupération</translation>
    </message>
    <message>
        <source>Recovery with a connected device</source>
        <translation>Récupération via un appareil connecté</translation>
    </message>
    <message>
        <source>The application encountered an issue when fetching your other authorized devices (probably an internet connection issue).</source>
        <translation>L&apos;application a rencontré un problème lors de la récupération de vos autres appareils autorisés (probablement un problème de connexion internet).</translation>
    </message>
    <message>
        <source>If you still have access to another device where your vault is fully authorized, you can start the forgotten password procedure from that device.</source>
        <translation>Si vous avez encore un autre appareil sur lequel votre coffre-fort est entièrement autorisé, vous pouvez démarrer la procédure de mot de passe oublié depuis cet appareil.</translation>
    </message>
    <message>
        <source>Ouch, you have no device completely enrolled. This method is unfortunately unavailable.</source>
        <translation>Aïe, vous n&apos;avez aucun autre appareil entièrement enrôlé. Cette méthode n&apos;est malheureusement pas disponible.</translation>
    </message>
    <message>
        <source>Well done, you have enrolled another device to recover your password 📱</source>
        <translation>Bien joué, vous avez configuré un autre appareil pour récupérer votre mot de passe 📱</translation>
    </message>
    <message>
        <source>Well done, you have enrolled other devices to recover your password 📱</source>
        <translation>Bien joué, vous avez configuré d&apos;autres appareils pour récupérer votre mot de passe 📱</translation>
    </message>
    <message>
        <source>The above device contains a recovery key for your vault. If you still can access it, start the password forgotten procedure from that device.</source>
        <translation>L&apos;appareil ci-dessus contient une clé de récupération de votre coffre-fort. Si vous y avez encore accès, démarrez la procédure de mot de passe oublié depuis cet appareil.</translation>
    </message>
    <message>
        <source>The above devices each contain a recovery key for your vault. If you still can access one of them, start the password forgotten procedure from that device.</source>
        <translation>Les appareils ci-dessus contiennent chacun une clé de récupération de votre coffre-fort. Si vous pouvez encore accéder à l&apos;un d&apos;entre eux, démarrez la procédure de mot de passe oublié depuis l&apos;appareil en question.</translation>
    </message>
    <message>
        <source>Fallback recovery protocol</source>
        <translation>Protocole de récupération de secours</translation>
    </message>
    <message>
        <source>The application encountered an issue when fetching your fallback recovery configuration (probably an internet connection issue).</source>
        <translation>L&apos;application a rencontré un problème lors de la récupération de votre configuration de secours (probablement un problème de connexion internet).</translation>
    </message>
    <message>
        <source>A fallback protocol may have been configured to let you recover access to your vault. Try to reopen this page with a valid internet connection or contact your support.</source>
        <translation>Un protocole de secours a peut-être été configuré pour votre coffre-fort pour vous permettre d&apos;en récupérer l&apos;accès. Essayez de réouvrir cette page avec une connexion internet opérationnelle ou contactez votre support.</translation>
    </message>
    <message>
        <source>Ouch, the fallback recovery protocol has not been setup for your vault. This method is unfortunately not available.</source>
        <translation>Aïe, le protocole de secours n&apos;a pas été configuré pour votre coffre-fort. Cette méthode n&apos;est malheureusement pas disponible.</translation>
    </message>
    <message>
        <source>A problem with your connected device?</source>
        <translation>Un problème avec votre appareil connecté&#xa0;?</translation>
    </message>
    <message>
        <source>A fallback recovery protocol has been setup for you by an administrator 🛟</source>
        <translation>Un protocole de secours a été configuré pour vous par un administrateur 🛟</translation>
    </message>
    <message>
        <source>By clicking &quot;Start&quot;, a request will be sent to trusted persons (defined by your administrator) to unblock you. As soon as all persons will have agreed, you will be able to create a new master password.</source>
        <translation>En cliquant sur &quot;Démarrer&quot;, une demande sera envoyée aux personnes de confiance (définies par votre administrateur) pour vous débloquer. Dès lors que toutes les personnes auront accepté, vous pourrez créer un nouveau mot de passe maître.</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>Restart the password recovery</source>
        <translation>Relancer la récupération de mot de passe</translation>
    </message>
    <message>
        <source>Unlock my vault</source>
        <translation>Déverrouiller mon coffre-fort</translation>
    </message>
    <message>
        <source>Cancel the password recovery request</source>
        <translation>Annuler la demande de récupération de mot de passe</translation>
    </message>
    <message>
        <source>Close the password recovery request</source>
        <translation>Clôturer la demande de récupération de mot de passe</translation>
    </message>
</context>
<context>
    <name>tessaly::RecoveryProcedureToApprove</name>
    <message>
        <source>Reminder:</source>
        <translation>Rappel :</translation>
    </message>
    <message>
        <source>User email:</source>
        <translation>Email utilisateur :</translation>
    </message>
    <message>
        <source>Request date:</source>
        <translation>Date de la demande :</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Appareil :</translation>
    </message>
    <message>
        <source>%1 of the bank %2 needs your help</source>
        <translation>%1 de la banque %2 a besoin de votre aide</translation>
    </message>
    <message>
        <source>Request expiration: %1 (until %2 at %3)</source>
        <translation>Expiration de la demande : %1 (jusqu&apos;au %2 à %3)</translation>
    </message>
    <message>
        <source>Request date: %1 at %2</source>
        <translation>Date de la demande : %1 à %2</translation>
    </message>
    <message>
        <source>From: device %1 (type %2 - %3)</source>
        <translation>Depuis : appareil %1 (type %2 - %3)</translation>
    </message>
    <message>
        <source>Refuse</source>
        <translation>Refuser</translation>
    </message>
    <message>
        <source>Approve request</source>
        <translation>Approuver la demande</translation>
    </message>
    <message>
        <source>Are you sure to approve this request?</source>
        <translation>Êtes-vous sûr d&apos;approuver cette demande ?</translation>
    </message>
    <message>
        <source>By approving this request, you confirm that you have applied all necessary control measures to reliably verify the requester&apos;s identity.</source>
        <translation>En approuvant cette demande, vous confirmez avoir appliqué l&apos;ensemble des mesures de contrôle nécessaires pour vérifier de manière fiable l&apos;identité du demandeur.</translation>
    </message>
    <message>
        <source>These measures can include, for instance:</source>
        <translation>Ces mesures peuvent inclure, par exemple :</translation>
    </message>
    <message>
        <source>In person: verification of official ID, visual confirmation of the person, checking a badge or secure access.</source>
        <translation>En présentiel : vérification d&apos;une pièce d&apos;identité officielle, confirmation visuelle de la personne, contrôle d&apos;un badge ou d&apos;un accès sécurisé.</translation>
    </message>
    <message>
        <source>Remotely: validation via a secure authentication channel, confirmation via video exchange, or verification of the business address used.</source>
        <translation>À distance : validation via un canal d&apos;authentification sécurisé, confirmation par un échange vidéo, ou vérification de l&apos;adresse professionnelle utilisée.</translation>
    </message>
    <message>
        <source>I confirm that I have verified the identity of the person making the request</source>
        <translation>Je confirme m&apos;être assuré de l&apos;identité de la personne à l&apos;origine de la demande</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>I approve the request</source>
        <translation>J&apos;approuve la demande</translation>
    </message>
    <message>
        <source>Are you sure you want to vote against approval of this request?</source>
        <translation>Êtes-vous sûr de voter contre l&apos;approbation de cette demande ?</translation>
    </message>
    <message>
        <source>This action cannot be undone.</source>
        <translation>Cette action est définitive.</translation>
    </message>
    <message>
        <source>Do not approve</source>
        <translation>Ne pas approuver</translation>
    </message>
    <message>
        <source>You have successfully approved the request. Other trusted persons may still need to approve the request as well.</source>
        <translation>Vous avez approuvé la demande avec succès. D&apos;autres personnes de confiance doivent peut-être encore approuver également la demande.</translation>
    </message>
</context>
<context>
    <name>tessaly::RecoveryRequestDetails</name>
    <message>
        <source>Request refused by trusted persons</source>
        <translation>Demande refusée par les personnes de confiance</translation>
    </message>
    <message>
        <source>Password recovery request expired</source>
        <translation>Demande de récupération de mot de passe expirée</translation>
    </message>
    <message>
        <source>Password recovery approved</source>
        <translation>Demande de récupération de mot de passe approuvée</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message>
        <source>Password recovery request pending</source>
        <translation>Demande de récupération de mot de passe en attente</translation>
    </message>
    <message>
        <source>Last status update: </source>
        <translation>Dernière mise à jour du statut : </translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Rafraîchir</translation>
    </message>
    <message>
        <source>Request date</source>
        <translation>Date de la demande</translation>
    </message>
    <message>
        <source>Expiry date</source>
        <translation>Date d&apos;expiration</translation>
    </message>
    <message>
        <source>For any question or follow-up, you can write to this email address:</source>
        <translation>Pour toute question ou relance, vous pouvez envoyer un message à cette adresse mail :</translation>
    </message>
</context>
<context>
    <name>tessaly::RecoveryStepsContext</name>
    <message>
        <source>Step</source>
        <translation>Étape</translation>
    </message>
    <message>
        <source>now</source>
        <translation>maintenant</translation>
    </message>
    <message>
        <source>Choose your &lt;blue&gt;new master password&lt;/blue&gt;</source>
        <translation>Choisissez votre &lt;blue&gt;nouveau mot de passe maître&lt;/blue&gt;</translation>
    </message>
    <message>
        <source>The &lt;blue&gt;fallback recovery protocol&lt;/blue&gt; is currently in progress</source>
        <translation>Le &lt;blue&gt;protocole de secours&lt;/blue&gt; est actuellement en cours</translation>
    </message>
    <message>
        <source>The recovery of your vault has been &lt;blue&gt;approved&lt;/blue&gt;</source>
        <translation>La récupération de votre coffre-fort a été &lt;blue&gt;approuvée&lt;/blue&gt;</translation>
    </message>
    <message>
        <source>&lt;bold&gt;Important&lt;/bold&gt;: You are about to initiate the recovery protocol for your vault.</source>
        <translation>&lt;bold&gt;Important&lt;/bold&gt;&#xa0;: vous êtes sur le point de lancer le protocole de récupération de votre coffre-fort.</translation>
    </message>
    <message>
        <source>: Choose your new master password (that will be used to unlock your vault if the recovery succeeds).</source>
        <translation>&#xa0;: Choisissez votre nouveau mot de passe maître (qui servira à déverrouiller votre coffre-fort si la récupération réussit).</translation>
    </message>
    <message>
        <source>: The trusted persons designated by your administrators will receive a notification and will need to approve your recovery request. This may take a little time.</source>
        <translation>&#xa0;: Les personnes de confiance désignées par vos administrateurs recevront une notification et devront valider votre demande de récupération. Cela peut prendre un peu de temps.</translation>
    </message>
    <message>
        <source>: Once approved, you will be able to log in with the master password defined at step 1.</source>
        <translation>&#xa0;: Une fois la validation effectuée, vous pourrez vous connecter avec le mot de passe maître défini à l&apos;étape 1.</translation>
    </message>
    <message>
        <source>&lt;bold&gt;Warning&lt;/bold&gt;: Keep your new master password safe. You will be asked for it after administrator validation.</source>
        <translation>&lt;bold&gt;Attention&lt;/bold&gt;&#xa0;: Conservez bien votre nouveau mot de passe maître. Il vous sera demandé après validation des administrateurs.</translation>
    </message>
</context>
<context>
    <name>tessaly::SearchFooter</name>
    <message>
        <source>Search a credential</source>
        <translation>Rechercher un identifiant</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
</context>
<context>
    <name>tessaly::SecurityAlertText</name>
    <message>
        <source>: An abnormal behavior has been detected in the fallback recovery protocol. No risk for your data. Please contact your administrator because new users may be at risk.</source>
        <translation>&#xa0;: Un comportement anormal a été détecté dans le protocole de secours. Aucun risque pour vos données. Merci de contacter votre administrateur, car de nouveaux utilisateurs pourraient être vulnérables.</translation>
    </message>
    <message>
        <source> Your sharing public key has changed on the server, which is abnormal. Please contact your administrator. We have fixed it, but someone may have been able to intercept content recently shared with you.</source>
        <translation> Votre clé publique de partage a été modifiée sur le serveur, ce qui n&apos;est pas normal. Veuillez contacter votre administrateur. Nous l&apos;avons corrigée, mais quelqu&apos;un pourrait avoir intercepté des éléments partagés récemment avec vous.</translation>
    </message>
    <message>
        <source> Your signing public key has changed on the server, which is abnormal. Please contact your administrator.</source>
        <translation> Votre clé publique de signature a été modifiée sur le serveur, ce qui n&apos;est pas normal. Veuillez contacter votre administrateur.</translation>
    </message>
    <message>
        <source>Security alert</source>
        <translation>Alerte de sécurité</translation>
    </message>
</context>
<context>
    <name>tessaly::ShamirApprovalPage</name>
    <message>
        <source>Fallback unlocking requests</source>
        <translation>Demandes de déverrouillage de secours</translation>
    </message>
    <message>
        <source>Request linked to the fallback procedure</source>
        <translation>Demandes liées à la récupération de mot de passe</translation>
    </message>
    <message>
        <source>Password recovery requests</source>
        <translation>Demandes de récupération de mot de passe</translation>
    </message>
    <message>
        <source>Pwd. recovery</source>
        <translation>Récup. de mdp</translation>
    </message>
    <message>
        <source>Protocol change requests</source>
        <translation>Demandes de modification du protocole</translation>
    </message>
    <message>
        <source>Protocol change</source>
        <translation>Modif. du protocole</translation>
    </message>
    <message>
        <source>As a designated trusted person, you hold a part of the backup keys that allow unlocking other people&apos;s vaults.</source>
        <translation>En tant que personne de confiance désignée, vous détenez une partie des clés de secours permettant de déverrouiller les coffres-forts d&apos;autres personnes.</translation>
    </message>
    <message>
        <source>As a designated trusted person, any proposed changes to the fallback recovery protocol configuration are subject to your approval.</source>
        <translation>En tant que personne de confiance désignée, les éventuelles propositions de changement de configuration du protocole de récupération de secours sont soumises à votre approbation.</translation>
    </message>
    <message>
        <source>No pending request for now.</source>
        <translation>Aucune demande en attente pour l&apos;instant.</translation>
    </message>
</context>
<context>
    <name>tessaly::ShamirRequestsToApprove</name>
    <message>
        <source>Pending fallback procedure config changes</source>
        <translation>Changement de configuration de procédure de secours en attente</translation>
    </message>
    <message>
        <source>Fallback unlocking requests:</source>
        <translation>Demandes de déverrouillage de secours&#xa0;:</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Consulter</translation>
    </message>
</context>
<context>
    <name>tessaly::SocketErrorBar</name>
    <message>
        <source>Failed to setup socket server. Browser extension communication will not work. Try to restart your computer.</source>
        <translation>Échec de la configuration du serveur socket. La communication avec l&apos;extension de navigateur ne fonctionnera pas. Essayez de redémarrer votre ordinateur.</translation>
    </message>
</context>
<context>
    <name>tessaly::SyncButton</name>
    <message>
        <source>No network connection</source>
        <translation>Pas de connexion réseau</translation>
    </message>
    <message>
        <source>Synchronising</source>
        <translation>Synchronisation en cours</translation>
    </message>
    <message>
        <source>Synchronised</source>
        <translation>Synchronisé</translation>
    </message>
    <message>
        <source>Retry synchronization</source>
        <translation>Réessayer la synchronisation</translation>
    </message>
</context>
<context>
    <name>tessaly::SystemTrayService</name>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
</context>
<context>
    <name>tessaly::VaultKindLabel</name>
    <message>
        <source>PRO vault</source>
        <translation>Coffre-fort PRO</translation>
    </message>
    <message>
        <source>PERSONAL vault</source>
        <translation>Coffre-fort PERSONNEL</translation>
    </message>
</context>
<context>
    <name>vaultNameValidator</name>
    <message>
        <source>This field is required</source>
        <translation>Ce champ est requis</translation>
    </message>
    <message>
        <source>Name &quot;%1&quot; is already used.</source>
        <translation>Le nom &quot;%1&quot; est déjà utilisé.</translation>
    </message>
    <message>
        <source>Vault %1 created</source>
        <translation>Coffre-fort %1 créé</translation>
    </message>
</context>
</TS>
